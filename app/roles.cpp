/*
 * Keeps one maker per role in a table indexed by the role's number, together with the request type
 * it was registered for. A lookup with a different request struct therefore yields null rather
 * than a call through a mismatched function pointer. Register overwrites the slot, so the last
 * registration of a role wins. A short fixed table maps the File > New and opening command ids to
 * their roles.
 */
#include "app/roles.h"

#include "app/commandids.h"
#include "app/mainframe.h"

#include <array>

namespace {

struct RoleEntry {
    const std::type_info* request = nullptr;
    roles_detail::AnyMaker maker = nullptr;
};

// A function-local static is built on first use, so registrations made during other files'
// start-up find it ready whatever order they run in; every slot starts with null pointers.
std::array<RoleEntry, size_t(Role::Count)>& Entries()
{
    static std::array<RoleEntry, size_t(Role::Count)> entries;
    return entries;
}

// The File > New and opening ids with the role that makes their window.
struct WindowCommandRole {
    int id;
    Role role;
};

const WindowCommandRole kWindowCommandRoles[] = {
    {M_FILE_NEW_POOL, Role::NewPool},
    {M_FILE_NEW_TOMO_INPUT, Role::NewTomoInput},
    {M_FILE_NEW_PROJECTION, Role::NewProjection},
    {M_FILE_NEW_ABEL_INTEGRAL, Role::NewAbelIntegral},
    {M_FILE_NEW_ABEL_RECONSTRUCTION, Role::NewAbelReconstruction},
    {M_FILE_NEW_SLIDE_SHOW, Role::NewSlideShow},
    {M_FILE_NEW_MULTILINE, Role::NewMultiline},
    {M_FILE_NEW_SCALE_BAR, Role::NewScaleBar},
    {M_FILE_NEW_INTERFEROGRAM, Role::NewInterferogram},
    {M_FILE_OPEN_IMAGE, Role::OpenImage},
    {M_FILE_OPEN_2D, Role::OpenData},
    {M_FILE_OPEN_1D, Role::OpenOneD},
    {M_FILE_OPEN_TOMO_INPUT, Role::OpenTomoInput},
    {M_FILE_OPEN_POOL, Role::OpenPool},
    {M_FILE_OPEN_PICTURE, Role::OpenPicture},
};

}  // namespace

namespace roles_detail {

void Register(Role role, const std::type_info& request, AnyMaker maker)
{
    // Role::Count and anything beyond it are ignored rather than written past the table's end.
    if (role >= Role::Count)
        return;
    RoleEntry& entry = Entries()[size_t(role)];
    entry.request = &request;
    entry.maker = maker;
}

AnyMaker Find(Role role, const std::type_info& request)
{
    if (role >= Role::Count)
        return nullptr;
    const RoleEntry& entry = Entries()[size_t(role)];
    // A maker registered for another request type is a slip of the
    // program's own: it is never called with the wrong struct.
    if (!entry.maker || !entry.request || *entry.request != request)
        return nullptr;
    return entry.maker;
}

void ShowNotAvailable(const char* caption)
{
    if (MainFrame* main = TopMainFrame())
        main->NotAvailable(caption);
}

}  // namespace roles_detail

Role RoleOfWindowCommand(int id)
{
    // A linear search over the short table; an id listed twice would give its first role.
    for (const WindowCommandRole& entry : kWindowCommandRoles)
        if (entry.id == id)
            return entry.role;
    return Role::Count;
}
