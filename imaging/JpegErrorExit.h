#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// The JPEG library's errors for the picture reader and writer: an error
// jumps back to the setjmp on jump (the library's own way out of its
// calls); warnings are counted in manager, nothing is printed.
struct JpegErrorExit {
    jpeg_error_mgr manager{}; // first: the library hands it back
    std::jmp_buf jump;

    // The manager to put in the library's err field.
    jpeg_error_mgr* Manager()
    {
        jpeg_std_error(&manager);
        manager.error_exit = [](j_common_ptr info) {
            std::longjmp(reinterpret_cast<JpegErrorExit*>(info->err)->jump, 1);
        };
        manager.output_message = [](j_common_ptr) {};
        return &manager;
    }
};
