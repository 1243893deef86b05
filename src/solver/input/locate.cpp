/*
 * Places each concentrated point in the first element, in numbering order, that
 * PlacePointInElement accepts it in, then overwrites the point's first two position components
 * with the returned local coordinates s and t. Points already placed are skipped, and the element
 * scan stops as soon as every point has an element.
 */
#include "solver/input/locate.h"

#include "shapes/ElementPoint.h"

namespace parvane {

void locate_point_loads(RunState& st, int count, FArray<double>& positions, FArray<int>& elements) {
    if (count <= 0) return;
    for (int i = 1; i <= count; ++i) elements(i) = 0;
    // Clamped to the nine columns of the local coordinate table, so no node index writes past it.
    const int nnode = st.nnode < 0 ? 0 : (st.nnode > 9 ? 9 : st.nnode);
    const int ndime = st.ndime < 1 ? 3 : (st.ndime > 3 ? 3 : st.ndime);
    int located = 0;
    for (int e = 1; e <= st.nelem; ++e) {
        double x[3][9] = {};
        for (int a = 1; a <= nnode; ++a) {
            const int p = st.lnods(a, e);
            for (int c = 1; c <= ndime; ++c) x[c - 1][a - 1] = p >= 1 && p <= st.npoin ? st.coord(c, p) : 0.0;
        }
        const ElementCoordinates element{st.nnode, x[0], x[1], x[2]};
        for (int i = 1; i <= count; ++i) {
            if (elements(i) != 0) continue;
            double target[3] = {0.0, 0.0, 0.0};
            for (int c = 1; c <= ndime; ++c) target[c - 1] = positions(c, i);
            double s = 0.0, t = 0.0;
            if (!PlacePointInElement(element, target, s, t)) continue;
            elements(i) = e;
            positions(1, i) = s;
            positions(2, i) = t;
            ++located;
        }
        if (located >= count) break;
    }
}

}  // namespace parvane
