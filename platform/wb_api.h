// Marks what the Linux platform library exports; empty elsewhere.
#pragma once

#if !defined(_WIN32) && defined(WB_PLATFORM_BUILD)
#define WB_PLATFORM_API __attribute__((visibility("default")))
#else
#define WB_PLATFORM_API
#endif
