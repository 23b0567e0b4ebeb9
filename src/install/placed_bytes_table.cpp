// The bytes every manifest row must place, as the build measured them from the
// product's files; only the Windows tree, which builds those files, compiles it.
#include "install/manifest.h"

const PlacedBytes placedBytes[MANIFEST_ROWS] = {
#include "row_checks.inc"
};
