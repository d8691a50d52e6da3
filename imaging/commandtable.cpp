// The family table of the image and 2D-data window's command handler: one
// row per family that has landed.  Ids of no family go to BitmapFrame.
#include "imaging/commandfamilies.h"

const CommandFamily* CommandFamilies()
{
    static const CommandFamily table[] = {
        ArmingFamily(),
        OneStepUnwrapFamily(),
        FilterFamily(),
        FFTFamily(),
        PhaseFamily(),
        InformationFamily(),
        GeometryFamily(),
        StatisticsFamily(),
        ArithmeticFamily(),
        MaskFamily(),
        IntensityFamily(),
        KindFamily(),
        DisplayFamily(),
        ConversionFamily(),
        PointAndLineFamily(),
        HooksFamily(),
        {nullptr, nullptr, nullptr},
    };
    return table;
}
