#pragma once
// What the PNG reader and writers share: the signature every PNG file starts
// with, opening a file for reading (a regular file that starts with it, read
// past it) and the caps on what a file may ask for.
#include <cstdint>
#include <string>

#include "framework/files/input_file.h"

namespace aehost {

inline constexpr std::size_t png_signature_size = 8;
inline constexpr std::uint8_t png_signature[png_signature_size] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Widest and tallest image read.
inline constexpr std::uint32_t max_png_edge = 1u << 16;
// Most pixels an image may have: 16384 x 16384, far beyond any camera's
// photograph, and 2 GB of 16-bit RGBA. A larger claim is refused at once.
inline constexpr std::uint64_t max_png_pixels = std::uint64_t(1) << 28;
// Deflate, PNG's only compression, cannot expand data more than 1032 times.
inline constexpr std::uint64_t max_deflate_ratio = 1032;
// A carried chunk larger than this is left behind (libpng's own limit on
// the chunks it keeps).
inline constexpr std::uint32_t max_carried_chunk = 8000000;
// What every reader says of a file that ends before its image does.
inline constexpr const char* png_truncated = "the file is truncated (it ends before its image data does)";

// The file at path (UTF-8), read past its signature, and its size in bytes;
// not open, with error set, when it cannot be opened, is not a regular file
// or does not start with the signature.
vx1::input_file open_png_file(const std::string& path, std::uint64_t& file_size, std::string& error);

// Empty when a file may claim width x height pixels, else why not (without
// the path).
std::string png_size_refusal(std::uint64_t width, std::uint64_t height);

} // namespace aehost
