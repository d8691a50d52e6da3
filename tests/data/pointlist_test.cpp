// The tokens of point-list files: every separator, long runs cut into
// tokens of the kept length, and the limit checked before anything beyond
// it is stored.
#include "data/pointlist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Read {
    bool ok;
    bool tooMany;
    std::vector<std::string> tokens;
};

Read Tokens(const std::string& text, size_t limit)
{
    Read r{false, false, {}};
    FILE* f = tmpfile();
    if (!f)
        return r;
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    r.ok = ReadPointListTokens(f, limit, r.tokens, r.tooMany);
    fclose(f);
    return r;
}

} // namespace

TEST(PointListTokens, SeparatorsLimitsAndLongTokens)
{
    using V = std::vector<std::string>;
    Read all = Tokens(" 1\t2\r\n3\f4\v5:6;7  ;;8", 8);
    EXPECT_TRUE(all.ok);
    EXPECT_EQ((V{"1", "2", "3", "4", "5", "6", "7", "8"}), all.tokens);

    Read over = Tokens("1 2 3", 2);
    EXPECT_FALSE(over.ok);
    EXPECT_TRUE(over.tooMany);
    EXPECT_TRUE(over.tokens.empty());

    Read none = Tokens(" ;:\n", 0);
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.tokens.empty());

    Read cut = Tokens(std::string(kMaxPointTokenLength + 3, '7') + " 9", 4);
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ((V{std::string(kMaxPointTokenLength, '7'), "777", "9"}), cut.tokens);

    bool tooMany = true;
    std::vector<std::string> tokens;
    EXPECT_FALSE(ReadPointListTokens(nullptr, 4, tokens, tooMany));
    EXPECT_FALSE(tooMany);
}
