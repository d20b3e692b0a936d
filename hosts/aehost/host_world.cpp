/*
 * Backs the world suite with heap records that hold type, size, row bytes and a zero-filled pixel
 * vector; a handle is a pointer to such a record. Row bytes are always width times pixel size,
 * with no padding. owned_world pairs a PF_EffectWorld with its own vector. new_effect_world and
 * dispose_effect_world manage new[] memory for effect worlds. One counter counts live suite worlds
 * and effect worlds together, and owned_world is not counted in it.
 */
#include "hosts/aehost/host_world.h"

#include <atomic>
#include <new>

namespace aehost {
namespace {

// Four channels of 1, 2 and 4 bytes: 8-bit, 16-bit and float pixels.
constexpr A_long pixel_size_8 = 4;
constexpr A_long pixel_size_16 = 8;
constexpr A_long pixel_size_32 = 16;

std::atomic<long> live_worlds{0};

struct aegp_world {
    AEGP_WorldType type;
    A_long width, height;
    A_u_long row_bytes;
    std::vector<std::uint8_t> pixels;
};

aegp_world* as_world(AEGP_WorldH h) { return reinterpret_cast<aegp_world*>(h); }

// 0 marks an unknown world type, which world_new treats as invalid.
A_long pixel_size_of(AEGP_WorldType type)
{
    switch (type) {
    case AEGP_WorldType_8: return pixel_size_8;
    case AEGP_WorldType_16: return pixel_size_16;
    case AEGP_WorldType_32: return pixel_size_32;
    default: return 0;
    }
}

A_Err world_new(AEGP_PluginID, AEGP_WorldType type, A_long width, A_long height, AEGP_WorldH* out)
{
    if (!out)
        return A_Err_PARAMETER;
    *out = nullptr;
    A_long px = pixel_size_of(type);
    // Zero width or height is accepted and yields an empty pixel vector. Example: a 10 by 3 16-bit
    // world gets row_bytes 80 and 240 bytes of pixels.
    if (px == 0 || width < 0 || height < 0)
        return A_Err_PARAMETER;
    auto* w = new (std::nothrow) aegp_world{type, width, height, A_u_long(width * px), {}};
    if (!w)
        return A_Err_ALLOC;
    w->pixels.assign(std::size_t(width) * px * std::size_t(height), 0);
    ++live_worlds;
    *out = reinterpret_cast<AEGP_WorldH>(w);
    return A_Err_NONE;
}

A_Err world_dispose(AEGP_WorldH h)
{
    if (!h)
        return A_Err_PARAMETER;
    // Frees the pixel vector along with the record; the handle must not be used afterwards.
    delete as_world(h);
    --live_worlds;
    return A_Err_NONE;
}

A_Err world_type(AEGP_WorldH h, AEGP_WorldType* type)
{
    if (!h || !type)
        return A_Err_PARAMETER;
    *type = as_world(h)->type;
    return A_Err_NONE;
}

A_Err world_size(AEGP_WorldH h, A_long* width, A_long* height)
{
    if (!h || !width || !height)
        return A_Err_PARAMETER;
    *width = as_world(h)->width;
    *height = as_world(h)->height;
    return A_Err_NONE;
}

A_Err world_row_bytes(AEGP_WorldH h, A_u_long* row_bytes)
{
    if (!h || !row_bytes)
        return A_Err_PARAMETER;
    *row_bytes = as_world(h)->row_bytes;
    return A_Err_NONE;
}

template <typename pixel_t>
A_Err world_base(AEGP_WorldH h, AEGP_WorldType wanted, pixel_t** base)
{
    // A base address is given only for the type the world was made with, so asking world_base8 of
    // a 16-bit world fails with A_Err_PARAMETER.
    if (!h || !base || as_world(h)->type != wanted)
        return A_Err_PARAMETER;
    *base = reinterpret_cast<pixel_t*>(as_world(h)->pixels.data());
    return A_Err_NONE;
}

A_Err world_base8(AEGP_WorldH h, PF_Pixel8** base) { return world_base(h, AEGP_WorldType_8, base); }
A_Err world_base16(AEGP_WorldH h, PF_Pixel16** base) { return world_base(h, AEGP_WorldType_16, base); }
A_Err world_base32(AEGP_WorldH h, PF_PixelFloat** base)
{
    return world_base(h, AEGP_WorldType_32, base);
}

A_Err world_fill_out(AEGP_WorldH h, PF_EffectWorld* out)
{
    if (!h || !out)
        return A_Err_PARAMETER;
    aegp_world* w = as_world(h);
    *out = PF_EffectWorld{};
    out->data = w->pixels.data();
    out->rowbytes = A_long(w->row_bytes);
    out->width = w->width;
    out->height = w->height;
    out->extent_hint = {0, 0, w->width, w->height};
    // Only 16-bit worlds get the deep flag; 8-bit and float worlds leave world_flags at 0.
    out->world_flags = w->type == AEGP_WorldType_16 ? PF_WorldFlag_DEEP : 0;
    return A_Err_NONE;
}

} // namespace

owned_world::owned_world(A_long width, A_long height, bool deep)
{
    // deep chooses 8-byte pixels and the deep flag; otherwise pixels are 4 bytes and no flag is
    // set.
    A_long px = deep ? pixel_size_16 : pixel_size_8;
    pixels.assign(std::size_t(width) * px * std::size_t(height), 0);
    world.data = pixels.data();
    world.rowbytes = width * px;
    world.width = width;
    world.height = height;
    world.extent_hint = {0, 0, width, height};
    world.world_flags = deep ? PF_WorldFlag_DEEP : 0;
}

PF_Pixel* owned_world::pixel8(A_long x, A_long y)
{
    // There is no bounds check, so x and y must lie inside the world; rows are found through
    // world.rowbytes.
    return reinterpret_cast<PF_Pixel*>(pixels.data() + std::size_t(y) * world.rowbytes) + x;
}

PF_Pixel16* owned_world::pixel16(A_long x, A_long y)
{
    return reinterpret_cast<PF_Pixel16*>(pixels.data() + std::size_t(y) * world.rowbytes) + x;
}

PF_Err new_effect_world(A_long width, A_long height, A_long flags, PF_EffectWorld* world)
{
    if (!world || width < 0 || height < 0)
        return PF_Err_BAD_CALLBACK_PARAM;
    bool deep = (flags & PF_NewWorldFlag_DEEP_PIXELS) != 0;
    A_long px = deep ? pixel_size_16 : pixel_size_8;
    *world = PF_EffectWorld{};
    // One extra byte keeps data non-null even for a 0 by 0 world. dispose_effect_world depends on
    // this, since it rejects null data.
    world->data = new (std::nothrow) std::uint8_t[std::size_t(width) * px * std::size_t(height) + 1]();
    if (!world->data)
        return PF_Err_OUT_OF_MEMORY;
    world->rowbytes = width * px;
    world->width = width;
    world->height = height;
    world->extent_hint = {0, 0, width, height};
    world->world_flags = deep ? PF_WorldFlag_DEEP : 0;
    ++live_worlds;
    return PF_Err_NONE;
}

PF_Err dispose_effect_world(PF_EffectWorld* world)
{
    if (!world || !world->data)
        return PF_Err_BAD_CALLBACK_PARAM;
    // The struct is reset after freeing, so disposing the same world a second time returns
    // PF_Err_BAD_CALLBACK_PARAM and frees nothing.
    delete[] static_cast<std::uint8_t*>(world->data);
    *world = PF_EffectWorld{};
    --live_worlds;
    return PF_Err_NONE;
}

const AEGP_WorldSuite3& world_suite()
{
    // Entries follow the suite's field order: new, dispose, type, size, row bytes, the three base
    // addresses, then fill-out.
    static const AEGP_WorldSuite3 suite{world_new,   world_dispose, world_type,
                                        world_size,  world_row_bytes, world_base8,
                                        world_base16, world_base32,  world_fill_out};
    return suite;
}

long live_world_count() { return live_worlds.load(); }

} // namespace aehost
