// The thumbnail view with items named by picture files, and a loop that runs until the background
// loads are stored.
#pragma once

#include "thumb_fixture.h"

#include "image/formats/image_io.h"
#include "platform/core/files.h"

#include <string>
#include <unistd.h>

// Pictures whose widths tell them apart: file k is (10 + k) x 20.
inline std::string SizedFile(int K) {
    static const AnsiString dir = AnsiString(TEST_BINARY_DIR) + "/thumb_load_files/";
    const std::string name = dir + "p" + std::to_string(K) + ".bmp";
    if (!FileExists(name)) {
        ForceDirectories(dir);
        TPxBitmap b;
        b.Allocate(10 + K, 20, px24RGB);
        b.Fill(double(RGB(uint8_t(K), 0, 255)));
        TPxImageIO io(nullptr);
        io.ReplaceBitmap(&b);
        // Test processes run side by side and may make the same file at once.
        const std::string temporary = name + "." + std::to_string(::getpid()) + ".bmp";
        io.SaveToFile(temporary);
        io.ReplaceBitmap(nullptr);
        RenameFile(temporary, name);
    }
    return name;
}

class ThumbLoadTest : public ThumbTest {
  protected:
    // Runs the message loop until every background load is stored. Each result wakes the loop, so it
    // never spins; a loader that went quiet ends in the display's idle timeout, not a hang.
    void Settle() {
        Display.ProcessMessages();
        while (View->OutstandingLoads() > 0) {
            Display.WaitForEvents(-1);
            Display.ProcessMessages();
        }
    }
    // Count items named by the files 0 .. Count - 1, appended.
    void Named(int Count) {
        const int first = View->GetImageCount();
        for (int k = 0; k < Count; ++k) {
            View->InsertImage(first + k);
            View->SetImageFileName(first + k, SizedFile(k));
        }
    }
};
