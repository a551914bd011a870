// The font the text tests measure with: DejaVu Sans from Debian's fonts-dejavu-core.
#pragma once

#if defined(_WIN32)
#define SOFA_TEST_FONT "Z:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#else
#define SOFA_TEST_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
