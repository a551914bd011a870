// The update site: where the update check asks for "/latest.json", and the name the screens give
// it. Settings of the build: change them here, or pass them to the compiler (-DSOFA_UPDATE_HOST=...).
#pragma once

#ifndef SOFA_UPDATE_HOST
#define SOFA_UPDATE_HOST "sofabay.github.io"
#endif
#ifndef SOFA_UPDATE_SITE_NAME
#define SOFA_UPDATE_SITE_NAME "sofabay.github.io"
#endif
