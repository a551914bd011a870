// Settings of the build: this version, and the update site (where the update check asks for
// "/latest.json", and the name the screens give it). Change them here or with -D on the compiler.
#pragma once

#define SOFA_VERSION "0.1.0"
#ifndef SOFA_UPDATE_HOST
#define SOFA_UPDATE_HOST "sofabay.github.io"
#endif
#ifndef SOFA_UPDATE_SITE_NAME
#define SOFA_UPDATE_SITE_NAME "sofabay.github.io"
#endif
