// Settings of the build: this version, and the update site (where the update check asks for
// "/latest.json", and the name the screens give it). Change them here or with -D on the compiler.
// The version comes from the file VERSION at the top of the tree, passed down by the build.
#pragma once

#ifndef SOFA_VERSION
#error "SOFA_VERSION comes from the file VERSION through the build (-DSOFA_VERSION=\"x.y.z\")"
#endif
#ifndef SOFA_UPDATE_HOST
#define SOFA_UPDATE_HOST "sofabay.github.io"
#endif
#ifndef SOFA_UPDATE_SITE_NAME
#define SOFA_UPDATE_SITE_NAME "sofabay.github.io"
#endif
