/*
 * Checks that StrCat2 joins "fe" and "nk" into "fenk"; exits 0 on success, 1 otherwise.
 */
#include "base/strings.h"

#include <cstring>

int main()
{
    NewString joined;
    joined = StrCat2("fe", "nk");
    return joined.data && strcmp(joined.data, "fenk") == 0 ? 0 : 1;
}
