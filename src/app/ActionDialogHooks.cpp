/*
 * Fills three action-dialog slots of the document's dialog factories: nodal and edge action grids
 * become document dialogs that can be reopened with a new kind, while concentrated actions run a
 * modal dialog and return its result.
 */
#include "app/ActionDialogHooks.h"

#include "app/KorbelDoc.h"
#include "dialogs/ActionDialogOpeners.h"
#include "dialogs/DlgConcentratedActions.h"

namespace {

// Moves the grid's window and callbacks into a DocDialog; retarget reopens it with the request's
// kind, and std::get throws if the request holds another kind.
template <class Kind>
DocDialog Kept(actiondialogs::RoutedGrid<Kind> grid) {
    DocDialog d;
    d.window = std::move(grid.window);
    d.create = std::move(grid.create);
    d.retarget = [reopen = std::move(grid.reopen)](const DocDialogRequest& r) { reopen(std::get<Kind>(r.kind)); };
    d.insertPickedName = std::move(grid.insertPickedName);
    return d;
}

}  // namespace

void InstallActionDialogHooks(DocDialogFactories& factories) {
    factories.nodalActions = [](const DocDialogRequest& r) {
        return Kept(actiondialogs::MakeNodalActionsGrid(r.doc, r.view, std::get<NodalKind>(r.kind)));
    };
    factories.edgeActions = [](const DocDialogRequest& r) {
        return Kept(actiondialogs::MakeEdgeActionsGrid(r.doc, r.view, std::get<EdgeKind>(r.kind)));
    };
    // The document's opener does the steps after a modal grid.
    factories.concentratedActions = [](const DocDialogRequest& r) {
        DlgConcentratedActions dialog(&r.doc, &r.view, std::get<PointKind>(r.kind));
        return dialog.DoModal();
    };
}
