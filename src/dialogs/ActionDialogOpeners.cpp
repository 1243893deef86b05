/*
 * Builds the document's action grids: each maker creates the nodal or edge actions dialog for one
 * kind and passes it to Route. Route moves ownership into the RoutedGrid and binds creation,
 * reopening and pick insertion to that dialog.
 */
#include "dialogs/ActionDialogOpeners.h"

#include "dialogs/DlgEdgeActions.h"
#include "dialogs/DlgNodalActions.h"

namespace actiondialogs {

namespace {

template <class Kind, class Grid>
RoutedGrid<Kind> Route(std::unique_ptr<Grid> grid) {
    // The closures keep this raw pointer, so they are valid only while routed.window still owns
    // the dialog.
    Grid* g = grid.get();
    RoutedGrid<Kind> routed;
    routed.window = std::move(grid);
    routed.create = [g] { return g->CreateModeless(); };
    routed.reopen = [g](Kind kind) { g->Reopen(kind); };
    routed.insertPickedName = [g](const std::string& text) { g->InsertPickedName(text); };
    return routed;
}

}  // namespace

RoutedGrid<NodalKind> MakeNodalActionsGrid(DocHost& doc, ViewHost& view, NodalKind kind) {
    return Route<NodalKind>(std::make_unique<DlgNodalActions>(&doc, &view, kind));
}

RoutedGrid<EdgeKind> MakeEdgeActionsGrid(DocHost& doc, ViewHost& view, EdgeKind kind) {
    return Route<EdgeKind>(std::make_unique<DlgEdgeActions>(&doc, &view, kind));
}

}  // namespace actiondialogs
