#include "data/pointlist.h"

namespace {

bool IsSeparator(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' ||
           c == ':' || c == ';';
}

} // namespace

bool ReadPointListTokens(FILE* file, size_t maxTokens, std::vector<std::string>& tokens,
                         bool& tooMany)
{
    tokens.clear();
    tooMany = false;
    if (!file)
        return false;
    std::string token;
    // A finished token is counted against the limit before it is stored, so
    // a huge file costs no more memory than maxTokens short strings.
    auto finish = [&]() {
        if (token.empty())
            return true;
        if (tokens.size() >= maxTokens) {
            tooMany = true;
            return false;
        }
        tokens.push_back(token);
        token.clear();
        return true;
    };
    int c;
    while ((c = fgetc(file)) != EOF) {
        if (IsSeparator(c)) {
            if (!finish())
                break;
            continue;
        }
        token.push_back(char(c));
        if (token.size() == kMaxPointTokenLength && !finish())
            break;
    }
    if (!tooMany)
        finish();
    if (tooMany || ferror(file)) {
        tokens.clear();
        return false;
    }
    return true;
}
