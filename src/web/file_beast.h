// Beast's file type. Beast picks its Win32 file only for Microsoft's
// compiler; with MinGW it would fall back to stdio, which opens names through
// the ANSI code page (Vietnamese names fail) and seeks with a 32-bit long
// (files over 2 GiB). Include this before any other Beast header.
#pragma once

#if defined(_WIN32) && !defined(BOOST_BEAST_USE_WIN32_FILE)
#define BOOST_BEAST_USE_WIN32_FILE 1
#endif
#include <boost/beast/core/file.hpp>
