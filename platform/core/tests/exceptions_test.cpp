#include "platform/core/exceptions.h"

#include "foreign_locale.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(Exceptions, StandardTextsAndKinds) {
    struct Case {
        Exception error;
        const char *message;
    } cases[] = {
        {core::ListIndexError(7), "List index out of bounds (7)"},
        {core::ListCapacityError(-1), "List capacity out of bounds (-1)"},
        {core::DuplicateStringError(), "String list does not allow duplicates"},
        {core::SortedListError(), "Operation not allowed on sorted list"},
        {core::StreamReadError(), "Stream read error"},
        {core::StreamWriteError(), "Stream write error"},
        {core::FileCreateError("/x/a \"b\"", ENOENT), "Cannot create file \"/x/a \"b\"\". No such file or directory"},
        {core::FileOpenError("f", EACCES), "Cannot open file \"f\". Permission denied"},
        {core::InOutError("Reading f", EIO), "Reading f: Input/output error"},
        {EAbort(), "Operation aborted"},
        {EOutOfMemory(), "Out of memory"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.error.Message(), c.message);
        EXPECT_STREQ(c.error.what(), c.message);
    }
    EXPECT_EQ(core::InOutError("x", EIO).ErrorCode, EIO);
    // Handlers catch by family.
    EXPECT_THROW(throw core::FileOpenError("f", ENOENT), EStreamError);
    EXPECT_THROW(throw core::StreamReadError(), EStreamError);
    EXPECT_THROW(throw core::DuplicateStringError(), EListError);
    EXPECT_THROW(throw EConvertError("x"), Exception);
}

TEST(Exceptions, SystemReasonsStayEnglish) {
    core_test::GermanLocale german;
    if (!german.active)
        GTEST_SKIP() << "no German locale could be built";
    EXPECT_EQ(core::SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(core::SystemErrorText(123456), "Unknown error 123456");
}
