// A shown form over a scratch home folder with a small site in it, for the shell views' tests.
#pragma once

#include "controls/shell/shell_list.h"
#include "controls/tests/form_fixture.h"
#include "platform/testing/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

class ShellListTest : public StyledFormTest {
  protected:
    void SetUp() override {
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "FARROWDEX_OPENER"}) {
            const char *v = std::getenv(name);
            Saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        Dir = Scratch.Path();
        ::setenv("HOME", (Dir / "home").c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        Site = Dir / "home" / "site";
        std::filesystem::create_directories(Site / "images");
        Write(Site / "index.html", 1);
        Write(Site / "search.XML", 1025);
        Write(Site / "empty.txt", 0);
        Write(Site / "notes.TXT", 3000);
        StyledFormTest::SetUp();
        Display.SetIdleTimeout(5000);
    }
    void TearDown() override {
        StyledFormTest::TearDown();
        for (const auto &[name, value] : Saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }
    static void Write(const std::filesystem::path &P, size_t Bytes) { std::ofstream(P) << std::string(Bytes, 'x'); }

    TSxShellList *List(const std::filesystem::path &Folder) {
        auto *l = Make<TSxShellList>();
        l->SetBounds(0, 0, 400, 260);
        l->SetViewStyle(vsReport);
        EXPECT_TRUE(l->Folder().SetPathName(Folder.string()));
        Display.ProcessMessages();
        return l;
    }
    static std::vector<AnsiString> Captions(TSxShellList *L) {
        std::vector<AnsiString> out;
        for (int i = 0; i < L->Items()->Count(); ++i)
            out.push_back(L->Items()->Item(i)->Caption());
        return out;
    }
    // Answers the next message box with Button, keeping its text.
    void Answer(const char *Button) {
        Display.Enqueue([this, Button] {
            TCustomForm *box = Screen->ActiveForm();
            ASSERT_NE(box, nullptr);
            if (auto *text = dynamic_cast<TControl *>(box->FindComponent("Message")))
                Messages.push_back(text->Caption());
            Display.ClickControl(box, Button);
        });
    }
    // Lets the folder watch's messages in until the list has a refresh pending.
    void WaitForChange(TSxShellList *L) {
        while (!L->RefreshPending()) {
            Display.WaitForEvents(1);
            Display.ProcessMessages();
        }
    }
    std::map<std::string, std::optional<std::string>> Saved;
    testsupport::TScratchFolder Scratch{"shelllist"};
    std::filesystem::path Dir, Site;
    std::vector<AnsiString> Messages;
};
