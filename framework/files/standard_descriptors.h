#pragma once
// The descriptors a program's caller gave it. A tool started with standard
// output closed (`>&-`) would hand descriptor 1 to the next file it opens (a
// socket of the download client, the X connection), and its lines, or an
// output named /dev/stdout, would go there. A program that writes to its
// standard descriptors calls take_caller_descriptors() first thing in main:
// it notes which descriptors are open and puts the null device on any of 0,
// 1 and 2 that is closed. From then on a descriptor's name (/dev/stdout,
// /dev/fd/N) stands for a descriptor the caller gave, and any other is a bad
// descriptor (open_descriptor refuses it).
namespace vx1::files {

void take_caller_descriptors();

// Whether the caller gave the process descriptor; any open one when
// take_caller_descriptors() never ran (a plug-in in a host's process).
bool given_by_caller(int descriptor);

} // namespace vx1::files
