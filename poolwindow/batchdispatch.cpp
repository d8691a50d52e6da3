// Which family of batch commands carries out an id that reaches a pool.
#include "poolwindow/batchrun.h"

#include "app/inactive.h"
#include "base/shell.h"

namespace {

// A handler and the command ids it carries out. FamilyOf scans families in table order, so an id
// listed under two families would reach only the first.
struct BatchFamily {
    void (*handle)(FilePoolFrame* frame, int id);
    std::initializer_list<int> ids;
};

const BatchFamily kFamilies[] = {
    {FilePoolFrame::DoPoolCommand,
     {3600, 13100, 13200, 13300, 13400, 25110, 25120, 25130, 25200, 25310, 25320, 25400, 25500,
      25610, 25620, 25625, 25630, 25640, 25650, 25660, 25670, 25700, 25810, 25900}},
    {FilePoolFrame::Do1DDataCommand,
     {2310, 2320, 2330, 2341, 2342, 2343, 2350, 2360, 2361, 2363, 2364, 2365, 2371, 2372, 2381,
      2385, 2395, 10212}},
    {FilePoolFrame::Do2DDataCommand,
     {2211, 2212, 2213, 2214, 2221, 2222, 2223, 2231, 2232, 2233, 2234, 2240, 2251, 2252, 2253,
      2260, 9800, 9900, 14500, 14550, 14560, 14600}},
    {FilePoolFrame::DoAbelCommand, {7100, 7210, 7220, 7230, 7400, 7500}},
    {FilePoolFrame::DoTomographyCommand, {5200, 5300, 5400, 5500, 5600}},
    {FilePoolFrame::DoImageCommand,
     {2110, 2121, 2122, 2123, 2130, 2140, 2150, 2160, 2170, 2180, 2553, 14700}},
    {FilePoolFrame::DoImageOr2DCommand,
     {2551, 2700, 3310, 3320, 3330, 3410, 3420, 3702, 14110, 14120, 14130, 14140, 14150, 14200,
      14300, 14400, 24520, 25621}},
    {FilePoolFrame::DoFFTCommand, {6410, 6420, 6430, 6440, 6605, 6700}},
    {FilePoolFrame::DoPhaseCommand,
     {8100, 8200, 8300, 8400, 8500, 8600, 8700, 8800, 8810, 8820, 8900, 8910, 9130, 9610, 9620,
      9630, 9700}},
};

// The refresh that a table edit sends: a pool has nothing to refresh.
const int kTableRefresh = 13000;

// Linear search over every id of every family. It returns nullptr when no family lists the id, and
// OnMenuCommand then passes the id to the child frame, unless it is the table refresh.
const BatchFamily* FamilyOf(int id)
{
    for (const BatchFamily& family : kFamilies)
        for (int member : family.ids)
            if (member == id)
                return &family;
    return nullptr;
}

}  // namespace

void FilePoolFrame::OnMenuCommand(int id)
{
    // The flag stays 1 through the handler and the busy-cursor cleanup below. It is reset at the
    // end whichever branch took the id.
    theBatchRunning = 1;
    if (const BatchFamily* family = FamilyOf(id))
        family->handle(this, id);
    else if (id != kTableRefresh)
        ChildFrame::OnMenuCommand(id);
    // A command may begin a busy cursor for its run and leave it to here.
    if (CommandBusyCursorLevels() > 0)
        EndCommandBusyCursor();
    theBatchRunning = 0;
}

// Claims the same ids that OnMenuCommand routes to a family or swallows as the table refresh, plus
// any the child frame itself claims.
bool FilePoolFrame::HandlesCommand(int id) const
{
    return FamilyOf(id) || id == kTableRefresh || ChildFrame::HandlesCommand(id);
}
