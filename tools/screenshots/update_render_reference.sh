#!/bin/sh
# Redraws the render test's reference picture (tests/render/reference/) from the current build,
# for a change of look made on purpose; look at it, then commit it with the change.
#     tools/screenshots/update_render_reference.sh
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cmake --build "$root/build" --target abismo_render_tests
cd "$root"
ABISMO_UPDATE_REFERENCE=1 build/tests/abismo_render_tests --gtest_filter='ReferenceView.*'
echo "update_render_reference: wrote tests/render/reference/first_cell.png"
