#include "ui/form1_layout.h"

// Checked once, where the ui library is compiled: a broken table does not build.
static_assert(IdsAreRowIndices(Form1Controls), "row i of the stored form must have id i");
static_assert(ParentsPrecedeChildren(Form1Controls), "a parent row must precede its children");
static_assert(TabOrdersUniqueWithinParent(Form1Controls),
              "tab orders must be unique within a parent");
