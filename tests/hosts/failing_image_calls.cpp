// Preloaded into a tool that opens the editor, this library makes one of the
// calls the editor's images and fonts rest on fail, as they do when memory
// runs out. HUEDIAL_TEST_FAILING_CALL names the failure:
//   wheel_decode  the theme-unavailable wheel (678 x 678 pixels) does not decode
//   font_pattern  fontconfig cannot make a pattern to look a font up with
//   frame_image   no image as wide as the whole headless editor (1728 pixels
//                 without a display) can be made
// Every other call goes to the real library.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include <fontconfig/fontconfig.h>
#include <png.h>
#include <cairo.h>

namespace {

bool failing(const char* call)
{
    const char* chosen = std::getenv("HUEDIAL_TEST_FAILING_CALL");
    return chosen && std::strcmp(chosen, call) == 0;
}

// The library's own function. The plug-in modules are loaded with their
// libraries out of the global scope, where RTLD_NEXT does not look: the
// library is then asked by name.
template <class function>
function real(const char* library, const char* name)
{
    if (void* next = dlsym(RTLD_NEXT, name))
        return reinterpret_cast<function>(next);
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    return handle ? reinterpret_cast<function>(dlsym(handle, name)) : nullptr;
}

constexpr png_uint_32 wheel_side = 678;
// Wider than any image of the editor but its frame's.
constexpr int frame_width_at_least = 1500;

} // namespace

extern "C" {

FcPattern* FcPatternCreate(void)
{
    if (failing("font_pattern"))
        return nullptr;
    static const auto next = real<FcPattern* (*)()>("libfontconfig.so.1", "FcPatternCreate");
    return next();
}

cairo_surface_t* cairo_image_surface_create(cairo_format_t format, int width, int height)
{
    static const auto next = real<cairo_surface_t* (*)(cairo_format_t, int, int)>(
        "libcairo.so.2", "cairo_image_surface_create");
    // An image cairo could not make comes back in an error state.
    if (failing("frame_image") && width >= frame_width_at_least)
        return next(format, -1, -1);
    return next(format, width, height);
}

int png_image_begin_read_from_memory(png_imagep image, png_const_voidp memory, size_t size)
{
    static const auto next = real<int (*)(png_imagep, png_const_voidp, size_t)>(
        "libpng16.so.16", "png_image_begin_read_from_memory");
    const int read = next(image, memory, size);
    if (read && failing("wheel_decode") && image->width == wheel_side && image->height == wheel_side) {
        png_image_free(image);
        return 0;
    }
    return read;
}

} // extern "C"
