#pragma once
// The entry through which both plug-in modules make their effect component.
#include "framework/component.h"

#if defined(_WIN32)
#define HUEDIAL_COMPONENT_EXPORT __declspec(dllexport)
#else
#define HUEDIAL_COMPONENT_EXPORT __attribute__((visibility("default")))
#endif

// A new effect component that the caller owns and puts under a shared pointer
// at once; null when it cannot be made.
extern "C" HUEDIAL_COMPONENT_EXPORT vx1::icomponent_v1* create_ccomponent();
