// The numeric solver input: the model as the plain records of numbers the
// solver reads list-directed. Every set, list, "ALL" and node or element
// number is resolved here into 1-based row positions; the record division
// into lines and the separators are fixed.

#include <charconv>
#include <fstream>
#include <locale>
#include <ostream>

#include "model/ModelCodes.h"
#include "model/ModelData.h"

namespace {

// B1 and B2 part the fields of a record with one or two blanks; each record uses a fixed choice of
// the two.
const char* const B1 = " ";
const char* const B2 = "  ";

// Replaces line breaks with blanks so a title typed over several lines still fills exactly one
// record. Without this, the solver would read the rest of the title as the soil record; "Slab\nA"
// is written as "Slab A".
std::string OneLine(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

// Writes every real in the shortest "%g" form, of at least 6 significant
// digits, that reads back to the same double: a coordinate of a mat at site
// coordinates or an increment of 1/3 reaches the solver as the model holds
// it, while the usual values keep their short form.
class ExactRealPut : public std::num_put<char> {
protected:
    // Tries 6 significant digits first and adds one at a time until the text reads back equal. 2.5
    // stops at 6 digits as "2.5", because the general format drops trailing zeros. 1/3 fails at
    // "0.333333" and climbs to 16 or 17 digits. A double always reads back exactly at 17 digits,
    // so the text from the last pass is written. Only the double overload is replaced; ints and
    // long doubles keep the classic form.
    iter_type do_put(iter_type out, std::ios_base&, char, double v) const override {
        char text[32];
        char* end = text;
        for (int digits = 6; digits <= 17; ++digits) {
            end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits).ptr;
            double back = 0.0;
            std::from_chars(text, end, back);
            if (back == v) break;
        }
        for (const char* c = text; c != end; ++c) *out++ = *c;
        return out;
    }
};

// Gives 0.0 past the end of the vector, so a short value list writes zeros in place of the missing
// fields: {5, 7} at position 4 gives 0.
double At(const std::vector<double>& v, std::size_t j) { return j < v.size() ? v[j] : 0.0; }

// Counts the element sides whose flag is 0, four sides per element, never reading past the flag
// vector. WriteSolverInput writes one record per such side in the same element and side order, so
// this count matches those records once PrepareSolverInput has sized edgeFlags to four per
// element.
int FreeEdgeCount(const ModelData& m) {
    const int rows = m.GetElementCount();
    int count = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(rows) * 4 && k < m.edgeFlags.size(); ++k)
        if (m.edgeFlags[k] == 0) ++count;
    return count;
}

}  // namespace

// ---------------------------------------------------------------------------
// Table writers

void ModelData::WriteNumericElementTable(std::ostream& out) const {
    // Each record holds the element's position in the chain, its own number and its material. Then
    // come its nnode nodes, each written as the node's 1-based row (NodeRowOfNumber + 1). An
    // element holding fewer node numbers than nnode has the missing places looked up as number 0.
    if (!elementTable) return;
    const int nnode = elementTable->GetNodesPerElement();
    int pos = 1;
    for (const ElementRow* e = elementTable->GetHead(); e; e = e->next, ++pos) {
        out << B2 << pos << B2 << e->id << B2 << e->material;
        for (int j = 0; j < nnode; ++j) {
            const int number = j < static_cast<int>(e->nodes.size()) ? e->nodes[static_cast<std::size_t>(j)] : 0;
            out << B2 << NodeRowOfNumber(number) + 1;
        }
        out << '\n';
    }
}

// The position counted from 1 along this chain is the row number that every node reference
// elsewhere in the file is turned into.
void ModelData::WriteNumericNodeTable(std::ostream& out) const {
    if (!nodeTable) return;
    int pos = 1;
    for (const NodeRow* n = nodeTable->GetHead(); n; n = n->next, ++pos)
        out << B2 << pos << B2 << n->id << B2 << n->x << B1 << n->y << B2 << n->z << '\n';
}

// Materials of a type at or below kMaterialIsotropic take one line marked 1. Any other type takes
// a line marked 2 and a second line with its six rigidities, so the line count per material
// depends on its type.
void ModelData::WriteNumericMaterialTable(std::ostream& out) const {
    if (!materialTable) return;
    int pos = 1;
    for (const MaterialRow* m = materialTable->GetHead(); m; m = m->next, ++pos) {
        if (m->type <= kMaterialIsotropic) {
            out << B1 << pos << '\t' << 1 << B2 << m->E << B2 << m->nu << B2 << m->thickness << '\n';
            continue;
        }
        const Rigidities& d = m->rigidities;
        out << B1 << pos << B2 << 2 << B2 << m->E << B2 << m->nu << B2 << m->thickness << '\n';
        out << d.Dyy << B1 << d.Dzz << B1 << d.Dv << B1 << d.Dyz << B1 << d.Dsy << B1 << d.Dsz << '\n';
    }
}

// The rows arrive already resolved to 1-based rows by ExpandSolverNodalKind. Only constraint rows
// write their six flags, each between single blanks, before the six values.
void ModelData::WriteNumericNodalTable(NodalKind kind, const std::vector<SolverNodalRow>& rows,
                                       std::ostream& out) const {
    for (const SolverNodalRow& r : rows) {
        out << B2 << r.row << B2;
        if (kind == NodalKind::Constraint)
            for (int flag : r.flags) out << B1 << flag << B1;
        for (double value : r.values) out << B2 << value;
        out << '\n';
    }
}

// Three coordinates, then six values, with At filling 0.0 where a row holds fewer. A null table
// writes nothing.
void ModelData::WriteNumericConcentratedTable(const ConcentratedActionTable* table, std::ostream& out) const {
    if (!table) return;
    for (const ConcentratedRow* r = table->GetHead(); r; r = r->next) {
        for (std::size_t j = 0; j < 3; ++j) out << B1 << At(r->coordinates, j) << B1;
        for (std::size_t j = 0; j < 6; ++j) out << B2 << At(r->values, j);
        out << '\n';
    }
}

void ModelData::WriteNumericEdgeTable(const EdgeActionTable& table, std::ostream& out) const {
    for (const EdgeRow* r = table.GetHead(); r; r = r->next) {
        // The target is read as one element number, because the caller passes an expanded table.
        // Rows whose number has no element row are left out.
        const int row = ElementRowOfNumber(ParseInt(r->target));
        if (row < 0) continue;
        out << B2 << row + 1 << B2 << r->side << B2 << r->dof << B2;
        for (double v : r->values) out << B2 << v;
        out << '\n';
    }
}

// The head record is always written, even without a table; in that case it reads "0 1 5" (division
// code 2 plus 3). Only the first count rows of the chain are written, however long the chain is.
void ModelData::WriteNumericCutLines(std::ostream& out) const {
    const CutLineTable* t = storedCutLines.get();
    const int count = t ? t->GetCount() : 0;
    const int method = t ? t->GetInterpolationOption() : 1;
    const int grid = (t ? t->GetSegmentDivisionCode() : 2) + 3;
    out << count << B1 << method << '\t' << grid << '\n';
    if (!t) return;
    int pos = 1;
    for (const CutLineRow* r = t->GetHead(); r && pos <= count; r = r->next, ++pos)
        out << pos << B2 << r->startY << B1 << r->startZ << B1 << r->endY << B1 << r->endZ << '\n';
}

// One record per pattern point: position, three forces and three zeros. These follow the
// concentrated loads, and nclod counts them among those loads.
void ModelData::WriteNumericPatternPoints(std::ostream& out) const {
    for (int i = 0; i < patternCount; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        out << B1 << At(patternX, k) << B1 << B1 << At(patternY, k) << B1 << B1 << At(patternZ, k) << B1;
        out << B2 << At(patternAxial, k) << B2 << At(patternShearY, k) << B2 << At(patternShearZ, k);
        out << B2 << 0 << B2 << 0 << B2 << 0 << '\n';
    }
}

// ---------------------------------------------------------------------------
// Expanded kinds

ModelData::SolverNodalKind ModelData::ExpandSolverNodalKind(NodalKind kind, const NodalActionTable* table) {
    // ExpandNodalTable fills the target kind's expanded table and returns the count that becomes
    // touched. Rows are read back only when that count is above 0. Rows whose target reads as 0 or
    // has no row position are not written. Flags and values are padded with 0 to six, so flags {1,
    // 1} become {1, 1, 0, 0, 0, 0}.
    const SetKind target = TargetOf(kind);
    SolverNodalKind result;
    result.touched = ExpandNodalTable(target, table, false);
    NodalActionTable* expanded = ExpandedTable(target);
    if (expanded && result.touched > 0) {
        expanded->SetModel(this);
        for (const NodalRow* r = expanded->GetHead(); r; r = r->next) {
            const int number = ParseInt(r->target);
            if (number == 0) continue;
            const int row = target == SetKind::Node ? NodeRowOfNumber(number) : ElementRowOfNumber(number);
            if (row < 0) continue;
            SolverNodalRow written{row + 1, {}, {}};
            for (std::size_t j = 0; j < 6; ++j) {
                written.flags[j] = j < r->flags.size() ? r->flags[j] : 0;
                written.values[j] = At(r->values, j);
            }
            result.rows.push_back(written);
        }
    }
    // Runs even when nothing was expanded, so each kind starts from an empty expanded table.
    ResetExpandedTable(target);
    return result;
}

// Expands into a local table, counts and indexes it so it can be walked, then writes it. The
// model's own edge tables are left as they are.
void ModelData::WriteNumericEdgeKind(const EdgeActionTable* table, std::ostream& out) const {
    EdgeActionTable temp;
    ExpandEdgeTable(temp, table);
    temp.CountRows();
    temp.RebuildIndex();
    WriteNumericEdgeTable(temp, out);
}

// ---------------------------------------------------------------------------
// The whole file

Failure ModelData::PrepareSolverInput() {
    // Cleared first: any early return leaves prepared false, and WriteSolverInput then refuses to
    // write.
    solverInput = SolverInputRecords{};
    // An item read by its leading digits, or a member naming nothing, would
    // put a load where it was not meant or drop it without a word.
    RebuildNodeIndex();
    // The number index has to be current before the items are checked; only the first fault found
    // is reported.
    if (const std::vector<std::string> faults = ItemFaults(); !faults.empty()) return Failure::Because(faults.front());

    CreateMissingTables();
    // Indexed again, since CreateMissingTables may have added tables the index must cover.
    RebuildNodeIndex();
    // The analysis takes each element's material from the material rows, as
    // the material table shows them.
    AssignMaterialsToElements();
    // Four side flags per element, so 10 elements need 40. The flags are rebuilt only when the
    // size no longer matches.
    const std::size_t flagCount = static_cast<std::size_t>(GetElementCount()) * 4;
    if (edgeFlags.size() != flagCount) {
        edgeFlags.assign(flagCount, 0);
        BuildEdgeFlags();
    }

    // Both expanded tables must be ready before any ExpandSolverNodalKind call below.
    PrepareExpandedTable(SetKind::Node);
    PrepareExpandedTable(SetKind::Element);

    // Constraints are expanded from a model-owned copy rather than from the user's table. Kind and
    // model are set again after CopyFrom so the copy keeps them whatever it copied.
    solverConstraints = std::make_unique<NodalActionTable>(NodalKind::Constraint);
    solverConstraints->SetModel(this);
    if (const NodalActionTable* c = GetNodalActionTable(NodalKind::Constraint)) solverConstraints->CopyFrom(*c);
    solverConstraints->SetNodalKind(NodalKind::Constraint);
    solverConstraints->SetModel(this);

    // The tables the writer counts and indexes.
    if (materialTable) {
        materialTable->CountRows();
        materialTable->RebuildIndex();
    }
    for (ConcentratedActionTable* t :
         {concentratedLoads.get(), concentratedStiffness.get(), totalConcentratedStiffness.get()}) {
        // All three tables are dereferenced without a null check here and in WriteSolverInput, so
        // they must exist by this point.
        t->CountRows();
        t->RebuildIndex();
    }
    if (storedCutLines) {
        storedCutLines->CountRows();
        storedCutLines->RebuildIndex();
    }

    // The rows of the five nodal kinds, each resolved to the nodes or
    // elements it reaches. A soil model gives every node its soil stiffness
    // in the solver, which then reads no nodal stiffness records.
    const bool nodalStiffness = soilModel == SoilKind::Winkler;
    // Stored so WriteSolverInput can tell whether elements were added or removed since this
    // preparation.
    solverInput.elements = GetElementCount();
    solverInput.kinds[0] = ExpandSolverNodalKind(NodalKind::Constraint, solverConstraints.get());
    solverInput.kinds[1] = ExpandSolverNodalKind(NodalKind::Load, GetNodalActionTable(NodalKind::Load));
    // Outside the Winkler model, kinds[2] keeps the value the reset above gave it.
    if (nodalStiffness)
        solverInput.kinds[2] = ExpandSolverNodalKind(NodalKind::Stiffness, GetNodalActionTable(NodalKind::Stiffness));
    solverInput.kinds[3] =
        ExpandSolverNodalKind(NodalKind::DistributedLoad, GetNodalActionTable(NodalKind::DistributedLoad));
    solverInput.kinds[4] =
        ExpandSolverNodalKind(NodalKind::DistributedStiffness, GetNodalActionTable(NodalKind::DistributedStiffness));
    solverInput.prepared = true;
    return {};
}

Failure ModelData::WriteSolverInput(const std::string& path) const {
    // Without its preparation (or after elements came or went since) the
    // expanded rows and side flags would not be this model's.
    if (!solverInput.prepared || solverInput.elements != GetElementCount() || !elementTable)
        return Failure::Because(std::string());
    // Cleared so a system failure reported after the open reflects this open and not some earlier
    // call.
    errno = 0;
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out) return Failure::OfSystem();
    // The classic locale always writes '.' as the decimal point, whatever the user's locale. The
    // locale takes ownership of the new facet and deletes it.
    out.imbue(std::locale(std::locale::classic(), new ExactRealPut));

    const std::array<SolverNodalKind, 5>& kinds = solverInput.kinds;
    const int npoin = GetNodeCount();
    const int nelem = GetElementCount();
    const int nmats = materialTable ? materialTable->GetCount() : 0;
    const int nnode = elementTable->GetNodesPerElement();
    const int ngaus = elementTable->GetIntegrationOrder1();
    const int ngaus2 = elementTable->GetIntegrationOrder2();
    const int nvfix = kinds[0].touched;
    const int nnlod = kinds[1].touched;
    const int nnsti = kinds[2].touched;
    const int ndlod = kinds[3].touched;
    const int ndsti = kinds[4].touched;
    // Pattern points are written right after the concentrated loads, so the solver reads them as
    // more of those loads.
    const int nclod = concentratedLoads->GetCount() + patternCount;
    const int ncsti = concentratedStiffness->GetCount();
    // Free-side records exist only for the Vlasov soil model.
    const int nvedge = soilModel == SoilKind::Vlasov ? FreeEdgeCount(*this) : 0;
    const int nedlod = CountEdgeExpansion(edgeLoads.get());
    const int nedsti = CountEdgeExpansion(edgeStiffness.get());
    const int nctsti = totalConcentratedStiffness->GetCount();

    const int nprof = NonlinearSpringCount();
    std::vector<int> nonlinearNodes, nonlinearSprings_;
    // Fills two parallel vectors, a node number and a spring index per entry. mxpts is the longest
    // deformation list of any spring.
    CollectNonlinearNodes(nonlinearNodes, nonlinearSprings_);
    const int nnlin = static_cast<int>(nonlinearNodes.size());
    std::size_t mxpts = 0;
    for (const NonlinearSpring* s = nonlinearSprings; s; s = s->next) mxpts = std::max(mxpts, s->deformations.size());

    // Records 1 to 6: title, soil, counts, nonlinear counts, time stepping.
    out << OneLine(title) << '\n';
    // Mindlin writes a soil line of three values and Vlasov one of five; any other soil model
    // writes no line here.
    out << CodeNumber(soilModel) << '\n';
    if (soilModel == SoilKind::Mindlin)
        out << soilValues[0] << B2 << soilValues[2] << B2 << soilValues[3] << '\n';
    else if (soilModel == SoilKind::Vlasov)
        out << soilValues[0] << B2 << soilValues[1] << B2 << soilValues[2] << B2 << soilValues[4] << B2 << soilValues[5]
            << '\n';
    // Eighteen values on one line, in the fixed order the solver reads them.
    for (int v : {npoin, nelem, nmats, nnode, ngaus, ngaus2, nvfix, nnlod, nnsti, ndlod, ndsti, nclod, ncsti, nvedge,
                  nedlod, nedsti, nctsti, halvorFlag})
        out << v << B2;
    out << '\n';
    out << nnlin << B2 << nprof << B2 << mxpts << '\n';
    out << initialIncrement << B2 << initialTime << B2 << finalTime << B2 << minIncrement << B2 << iterationsPerStep
        << B2 << errorTolerance << B2 << '\n';

    // Records 7 to 17: elements, nodes, constraints, materials, actions.
    WriteNumericElementTable(out);
    WriteNumericNodeTable(out);
    // Each nodal block is written only when its count is above 0. Constraints come before the
    // materials, and the other kinds come after them.
    if (nvfix > 0) WriteNumericNodalTable(NodalKind::Constraint, kinds[0].rows, out);
    WriteNumericMaterialTable(out);
    if (nnlod > 0) WriteNumericNodalTable(NodalKind::Load, kinds[1].rows, out);
    if (nnsti > 0) WriteNumericNodalTable(NodalKind::Stiffness, kinds[2].rows, out);
    if (ndlod > 0) WriteNumericNodalTable(NodalKind::DistributedLoad, kinds[3].rows, out);
    if (ndsti > 0) WriteNumericNodalTable(NodalKind::DistributedStiffness, kinds[4].rows, out);
    // One record per free side: element position, side 1 to 4, and 0.
    if (nvedge > 0) {
        int pos = 1;
        for (const ElementRow* e = elementTable->GetHead(); e && pos <= nelem; e = e->next, ++pos)
            for (int k = 0; k < 4; ++k)
                if (edgeFlags[static_cast<std::size_t>(4 * (pos - 1) + k)] == 0)
                    out << pos << B2 << k + 1 << B2 << 0 << B2 << '\n';
    }
    if (nedlod > 0) WriteNumericEdgeKind(edgeLoads.get(), out);
    if (nedsti > 0) WriteNumericEdgeKind(edgeStiffness.get(), out);

    // Records 18 to 23: concentrated actions, nonlinear pairs and profiles,
    // cut lines, the closing empty line.
    WriteNumericConcentratedTable(concentratedLoads.get(), out);
    WriteNumericPatternPoints(out);
    WriteNumericConcentratedTable(concentratedStiffness.get(), out);
    WriteNumericConcentratedTable(totalConcentratedStiffness.get(), out);
    // One record per nonlinear node: its 1-based row, its spring index, and five zeros.
    for (std::size_t i = 0; i < nonlinearNodes.size(); ++i)
        out << NodeRowOfNumber(nonlinearNodes[i]) + 1 << B2 << nonlinearSprings_[i] << B2 << 0 << B2 << 0 << B2 << 0
            << B2 << 0 << B2 << 0 << '\n';
    // Each spring gives its point count, then one deformation and force pair per line, with a
    // missing force written as 0.
    for (const NonlinearSpring* s = nonlinearSprings; s; s = s->next) {
        out << s->deformations.size() << '\n';
        for (std::size_t j = 0; j < s->deformations.size(); ++j)
            out << s->deformations[j] << B2 << At(s->forces, j) << '\n';
    }
    WriteNumericCutLines(out);
    // The closing empty line ends the file.
    out << '\n';

    // Closing flushes the buffer, so a write failure may only show up in the check after close.
    out.close();
    if (out.fail()) return Failure::OfSystem();
    return {};
}
