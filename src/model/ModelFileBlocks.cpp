/*
 * Writes and reads the row blocks of the model keyword file. Each writer puts out one "*"-led line
 * per table row, walking the table's linked list from its head, and closes with "END_" plus the
 * keyword; a row that could not be read back sets failbit on the stream and makes the writer
 * return 1. Each reader resets its table and hands a per-row lambda to ReadRows, which reads rows
 * while the next word is "*" and then checks the closing word, giving 0 or 1. Set blocks nest:
 * every set row is followed by its own member list, closed by "END_" and the set's name. The node,
 * element and set readers keep maps of numbers or names to stream positions so that a repeat can
 * be refused naming both places.
 */
#include "model/ModelFileBlocks.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/ModelCodes.h"
#include "model/ModelFileText.h"

using modelfile::FormatReal;
using modelfile::ReadInt;
using modelfile::ReadReal;
using modelfile::ReadReals;
using modelfile::ReadWord;

namespace {

// Node and element numbers index the model's number maps; larger ones cannot
// come from a real mesh and would only make those maps exhaust memory.
constexpr int kMaxNumber = 100000000;

// Reads the number of a node or element row ("node", "element": `noun`): 1
// to kMaxNumber, and none given twice in the block; `seen` holds the
// position after each number read so far, so that a repeat names both rows.
bool ReadNumber(std::istream& in, int& id, const char* noun, std::unordered_map<int, long long>& seen) {
    // When no integer can be read, false is returned at once and nothing is recorded in `seen`.
    if (!ReadInt(in, id)) return false;
    const std::string number = std::to_string(id);
    // The range is checked before the number is recorded, so a refused number such as 0 or
    // 100000001 never enters `seen`; RefuseWord's result is what the row loop gets.
    if (id < 1 || id > kMaxNumber)
        return modelfile::RefuseWord(
            in, number, std::string(noun) + " number " + number + " outside 1 to " + std::to_string(kMaxNumber));
    // The stored position is the one just after the number; on a repeat emplace keeps the first
    // entry, so earlier->second points at the first row while the stream stands at the second.
    const long long end = static_cast<long long>(in.tellg());
    const auto [earlier, added] = seen.emplace(id, end);
    if (!added)
        return modelfile::RefuseWord(in, number, std::string(noun) + " " + number + " is given a second time",
                                     earlier->second);
    return true;
}

// For example "NODE_DATA" gives "END_NODE_DATA"; the set blocks also use it with a set name to
// close a member list.
std::string EndWord(const std::string& keyword) { return "END_" + keyword; }

// The element type words of ELEMENT_DATA.
struct ElementWord {
    ElementKind kind;
    const char* word;
};
// Both directions use this one table: the writer looks a word up by node count through CodeNumber,
// the reader a kind up by word, so the two stay in step.
constexpr ElementWord kElementWords[] = {
    {ElementKind::Linear4, "LINEAR4"}, {ElementKind::Quad8, "QUAD8"}, {ElementKind::Quad9, "QUAD9"}};

// nullptr for a node count that has no word; WriteElementBlock then refuses the whole block.
const char* ElementTypeWord(int nodesPerElement) {
    for (const ElementWord& e : kElementWords)
        if (CodeNumber(e.kind) == nodesPerElement) return e.word;
    return nullptr;
}

// The match is exact and case-sensitive; an unknown word gives nullopt, and ReadElementBlock then
// returns 1.
std::optional<ElementKind> ElementKindOfWord(const std::string& word) {
    for (const ElementWord& e : kElementWords)
        if (word == e.word) return e.kind;
    return std::nullopt;
}

// Entry j of a row's array; 0 past its end (the table's parameter may ask for
// more entries than the row holds).
template <class T>
T EntryOrZero(const std::vector<T>& a, int j) {
    // For example, with nodes {3, 7} and j = 2 the result is 0 (T{}); a negative j also gives the
    // zero value.
    return j >= 0 && j < static_cast<int>(a.size()) ? a[static_cast<std::size_t>(j)] : T{};
}

// A text the readers take as one word: a row holding anything else would be
// read back shifted, so the writer refuses it (the stream fails).
bool WordOk(std::ostream& out, const std::string& text) {
    // An empty text is refused as well as one WordRule objects to; WordRule gives "" for a text it
    // accepts.
    const bool ok = !text.empty() && modelfile::WordRule(text).empty();
    // With failbit set, later insertions into the stream write nothing, and every caller returns 1
    // right after.
    if (!ok) out.setstate(std::ios::failbit);
    return ok;
}

// The row loop of every block reader: while the next word is "*", readRow()
// reads the row after it and adds it to the table; it gives false when the
// row cannot be taken (a value missing: the stream has failed). The rows read
// are then counted and indexed. 0 when the word after the rows is "END_" and
// the keyword, 1 otherwise.
template <class Table, class ReadRow>
int ReadRows(Table& table, std::istream& in, const std::string& keyword, ReadRow readRow) {
    std::string word;
    // The loop ends on the first word that is not "*", on a failed read, or when readRow refuses a
    // row; `word` then holds the last word read.
    while (ReadWord(in, word) && word == "*")
        if (!readRow()) break;
    // Counting and indexing run even after a refused row, so rows added before it stay in the
    // table.
    table.CountRows();
    table.RebuildIndex();
    // For "NODE_DATA", rows followed by "END_NODE_DATA" give 0; a refused row (stream failed, or a
    // row refused with the stream good, which leaves `word` as "*") or another closing word gives
    // 1.
    return in && word == EndWord(keyword) ? 0 : 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Writers

int WriteNodeBlock(const NodeTable& table, std::ostream& out, const std::string& keyword) {
    // Each line holds "*", the number and x, y, z, in the list's order; ReadNodeBlock reads back
    // exactly these four values.
    for (const NodeRow* r = table.GetHead(); r; r = r->next)
        out << "*\t" << r->id << '\t' << FormatReal(r->x) << '\t' << FormatReal(r->y) << '\t' << FormatReal(r->z)
            << '\n';
    out << EndWord(keyword) << '\n';
    return 0;
}

int WriteElementBlock(const ElementTable& table, std::ostream& out, const std::string& keyword) {
    const int n = table.GetNodesPerElement();
    const char* type = ElementTypeWord(n);
    if (!type) {
        // No element type word exists for this node count: a file written
        // anyway could not be read back.
        out.setstate(std::ios::failbit);
        return 1;
    }
    const int order2 = table.GetIntegrationOrder2();
    // The reader stores LINEAR4 reduced as order2 1 and QUAD8/QUAD9 reduced as order2 2, so: n 4
    // with order2 1 gives REDUCED, n 4 with order2 2 NORMAL, n 8 with order2 2 REDUCED, n 8 with
    // order2 3 NORMAL.
    const bool reduced = order2 == 1 || (n > 4 && order2 == 2);
    out << '\t' << type << '\t' << (reduced ? "REDUCED_INTEGRATION" : "NORMAL_INTEGRATION") << '\n';
    for (const ElementRow* r = table.GetHead(); r; r = r->next) {
        out << "*\t" << r->id << '\t' << r->material;
        // Exactly n node numbers go out per row, padded with 0 when the row holds fewer, because
        // the reader takes a fixed count per row.
        for (int j = 0; j < n; ++j) out << '\t' << EntryOrZero(r->nodes, j);
        out << '\n';
    }
    out << EndWord(keyword) << '\n';
    return 0;
}

int WriteMaterialBlock(const MaterialTable& table, std::ostream& out, const std::string& keyword) {
    for (const MaterialRow* r = table.GetHead(); r; r = r->next) {
        // The element name is read back as one word, so it must pass WordOk.
        if (!WordOk(out, r->element)) return 1;
        if (r->type < kMaterialIsotropic || r->type > kMaterialUserOrtho) {
            // A row of unknown type would make the whole block unreadable.
            out.setstate(std::ios::failbit);
            return 1;
        }
        // The base line: name, type and four reals (E, Es, nu, thickness), which the reader takes
        // into base[0..3].
        out << "*\t" << r->element << '\t' << r->type << '\t' << FormatReal(r->E) << '\t' << FormatReal(r->Es) << '\t'
            << FormatReal(r->nu) << '\t' << FormatReal(r->thickness) << '\n';
        const Rigidities& d = r->rigidities;
        // The leading "*" of this line is taken by the reader as the `mark` word; the six values
        // keep the order of the reader's Rigidities fields.
        auto rigidityLine = [&] {
            out << '*';
            for (double v : {d.Dyy, d.Dzz, d.Dv, d.Dyz, d.Dsy, d.Dsz}) out << '\t' << FormatReal(v);
            out << '\n';
        };
        // Types in range other than these four get only the base line, which matches the reader's
        // default case.
        switch (r->type) {
            case kMaterialRebar: {
                const RebarLayers& a = r->rebar;
                out << '*';
                for (double v : {a.As1, a.x1, a.As2, a.x2, a.As3, a.x3, a.As4, a.x4}) out << '\t' << FormatReal(v);
                out << '\n';
                rigidityLine();
                break;
            }
            case kMaterialRib: {
                const RibSection& s = r->rib;
                out << '*';
                for (double v : {s.h1, s.b1, s.c1, s.h2, s.b2, s.c2, s.torsionalReduction})
                    out << '\t' << FormatReal(v);
                out << '\n';
                rigidityLine();
                break;
            }
            case kMaterialBox:
                out << "*\t" << r->box.n << '\t' << FormatReal(r->box.b) << '\t' << FormatReal(r->box.h) << '\n';
                rigidityLine();
                break;
            case kMaterialUserOrtho:
                // The user orthotropic line holds only the six rigidities, space separated, and no
                // separate rigidity line follows.
                out << "*\t" << FormatReal(d.Dyy) << ' ' << FormatReal(d.Dzz) << ' ' << FormatReal(d.Dv) << ' '
                    << FormatReal(d.Dyz) << ' ' << FormatReal(d.Dsy) << ' ' << FormatReal(d.Dsz) << '\n';
                break;
            default: break;
        }
    }
    out << EndWord(keyword) << '\n';
    return 0;
}

int WriteNodalTableBlock(const NodalActionTable& table, std::ostream& out, const std::string& keyword) {
    const int n = table.GetValuesPerRow();
    for (const NodalRow* r = table.GetHead(); r; r = r->next) {
        if (!WordOk(out, r->target)) return 1;
        out << "*\t" << r->target << '\t';
        // Each row gives n flags and then n values, short arrays padded with 0.
        for (int j = 0; j < n; ++j) out << ' ' << EntryOrZero(r->flags, j) << ' ';
        for (int j = 0; j < n; ++j) out << '\t' << FormatReal(EntryOrZero(r->values, j));
        out << '\n';
    }
    out << EndWord(keyword) << '\n';
    return 0;
}

int WriteConcentratedTableBlock(const ConcentratedActionTable& table, std::ostream& out, const std::string& keyword) {
    const int nc = table.GetCoordinatesPerRow();
    const int nv = table.GetValuesPerRow();
    // These rows carry no target word, so nothing needs WordOk here.
    for (const ConcentratedRow* r = table.GetHead(); r; r = r->next) {
        out << "*\t";
        for (int j = 0; j < nc; ++j) out << ' ' << FormatReal(EntryOrZero(r->coordinates, j)) << ' ';
        for (int j = 0; j < nv; ++j) out << '\t' << FormatReal(EntryOrZero(r->values, j));
        out << '\n';
    }
    out << EndWord(keyword) << '\n';
    return 0;
}

int WriteEdgeTableBlock(const EdgeActionTable& table, std::ostream& out, const std::string& keyword) {
    for (const EdgeRow* r = table.GetHead(); r; r = r->next) {
        if (!WordOk(out, r->target)) return 1;
        out << "*\t" << r->target << '\t' << r->side << '\t' << r->dof << '\t';
        // Every entry of the row's values goes out, without padding or a fixed count.
        for (double v : r->values) out << '\t' << FormatReal(v);
        out << '\n';
    }
    out << EndWord(keyword) << '\n';
    return 0;
}

int WriteSetListBlock(const SetMemberList* members, std::ostream& out, const std::string& setName, SetKind kind) {
    // A null list, as ReadSetBlock stores for a set without member rows, writes only the closing
    // line, which reads back as an empty list.
    if (members) {
        for (const SetMemberRow* m = members->GetHead(); m; m = m->next) {
            if (!WordOk(out, m->first)) return 1;
            out << "*\t" << m->first << '\t' << m->final << '\t' << m->increment;
            // The side column is written only for edge sets, as ReadSetListBlock reads a side only
            // for SetKind::Edge.
            if (kind == SetKind::Edge) out << '\t' << m->side;
            out << '\n';
        }
    }
    out << EndWord(setName) << '\n';
    return 0;
}

int WriteSetBlock(const SetTable& table, std::ostream& out, const std::string& keyword, SetKind kind) {
    for (const SetRow* r = table.GetHead(); r; r = r->next) {
        // The member list ends with END_ and the name, also a single word.
        if (!WordOk(out, r->name)) return 1;
        // A name longer than modelfile::kMaxSetNameLength fails the stream and the block.
        if (r->name.size() > modelfile::kMaxSetNameLength) {
            out.setstate(std::ios::failbit);
            return 1;
        }
        out << "*\t" << r->name << '\n';
        if (WriteSetListBlock(r->members.get(), out, r->name, kind) != 0) return 1;
    }
    // The set block ends with an extra blank line.
    out << EndWord(keyword) << '\n' << '\n';
    return 0;
}

int WriteCutLineBlock(const CutLineTable& table, std::ostream& out, const std::string& keyword) {
    // The header row of option and division code comes before the lines; ReadCutLineBlock reads it
    // first.
    out << "*\t" << table.GetInterpolationOption() << '\t' << table.GetSegmentDivisionCode() << '\n';
    int line = 1;
    // Lines are numbered 1, 2, … in list order; the reader reads each number and drops it.
    for (const CutLineRow* r = table.GetHead(); r; r = r->next, ++line)
        out << "*\t" << line << '\t' << FormatReal(r->startY) << '\t' << FormatReal(r->startZ) << '\t'
            << FormatReal(r->endY) << '\t' << FormatReal(r->endZ) << '\n';
    out << EndWord(keyword) << '\n';
    return 0;
}

// ---------------------------------------------------------------------------
// Readers

int ReadNodeBlock(NodeTable& table, std::istream& in, const std::string& keyword) {
    table.SetColumns(6);
    table.SetCount(0);
    std::unordered_map<int, long long> seen;
    const int code = ReadRows(table, in, keyword, [&] {
        int id = 0;
        std::array<double, 3> c{};
        // A row is a number that is in range and not yet given, then three reals x, y, z.
        if (!ReadNumber(in, id, "node", seen) || !ReadReals(in, c)) return false;
        table.AddNodeRow(id, c[0], c[1], c[2]);
        return true;
    });
    // Rows are sorted only when the block closed properly; otherwise they stay in read order.
    if (code == 0) table.SortNodeRows();
    return code;
}

int ReadElementBlock(ElementTable& table, std::istream& in, const std::string& keyword) {
    // The node count is set to 8 before the type word is read and stays 8 when that word or the
    // integration word is refused.
    table.SetNodesPerElement(8);
    table.SetCount(0);
    std::string type;
    std::string integration;
    if (!ReadWord(in, type)) return 1;
    const std::optional<ElementKind> kind = ElementKindOfWord(type);
    if (!kind) return 1;
    const int nodes = CodeNumber(*kind);
    if (!ReadWord(in, integration)) return 1;
    bool reduced = false;
    if (integration == "REDUCED_INTEGRATION")
        reduced = true;
    else if (integration != "NORMAL_INTEGRATION")
        return 1;
    table.SetNodesPerElement(nodes);
    // LINEAR4 gives orders 2/2 (normal) or 2/1 (reduced); QUAD8 and QUAD9 give 3/3 or 2/2, the
    // values the writer turns back into the integration word.
    if (*kind == ElementKind::Linear4) {
        table.SetIntegrationOrder1(2);
        table.SetIntegrationOrder2(reduced ? 1 : 2);
    } else {
        table.SetIntegrationOrder1(reduced ? 2 : 3);
        table.SetIntegrationOrder2(reduced ? 2 : 3);
    }

    // One buffer of `nodes` entries is refilled for every row; a row is added only after all its
    // numbers were read.
    std::vector<int> numbers(static_cast<std::size_t>(nodes));
    std::unordered_map<int, long long> seen;
    const int code = ReadRows(table, in, keyword, [&] {
        int id = 0;
        int material = 0;
        if (!ReadNumber(in, id, "element", seen) || !ReadInt(in, material)) return false;
        for (int& v : numbers)
            if (!ReadInt(in, v)) return false;
        table.AddElementRow(id, material, numbers);
        return true;
    });
    if (code == 0) table.SortById();
    return code;
}

int ReadMaterialBlock(MaterialTable& table, std::istream& in, const std::string& keyword) {
    // Unlike the node and element readers, nothing here refuses a repeated row.
    table.SetCount(0);
    return ReadRows(table, in, keyword, [&] {
        std::string element;
        int type = 0;
        std::array<double, 4> base{};
        // The base row: element word, type, and four reals E, Es, nu, thickness.
        if (!ReadWord(in, element) || !ReadInt(in, type) || !ReadReals(in, base)) return false;
        // A row of unknown type fails the block: skipping it would shift the
        // positions of the later materials, which the elements refer to.
        if (type < kMaterialIsotropic || type > kMaterialUserOrtho) return false;
        std::string mark;
        std::array<double, 6> d6{};
        // `mark` takes the leading "*" of a continuation line without checking its text.
        auto readRigidities = [&] { return ReadWord(in, mark) && ReadReals(in, d6); };
        auto rigidities = [&] { return Rigidities{d6[0], d6[1], d6[2], d6[3], d6[4], d6[5]}; };
        switch (type) {
            case kMaterialRebar: {
                std::array<double, 8> a{};
                // Rebar: a line of eight reals (four areas with their positions), then the
                // rigidity line.
                if (!(ReadWord(in, mark) && ReadReals(in, a) && readRigidities())) return false;
                table.AddRebarMaterialRow(element, type, base[0], base[1], base[2], base[3],
                                          RebarLayers{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]}, rigidities());
                return true;
            }
            case kMaterialRib: {
                std::array<double, 7> r{};
                // Rib: a line of seven reals, then the rigidity line.
                if (!(ReadWord(in, mark) && ReadReals(in, r) && readRigidities())) return false;
                table.AddRibMaterialRow(element, type, base[0], base[1], base[2], base[3],
                                        RibSection{r[0], r[1], r[2], r[3], r[4], r[5], r[6]}, rigidities());
                return true;
            }
            case kMaterialBox: {
                BoxSection box;
                // Box: an integer n and the reals b and h, then the rigidity line.
                if (!(ReadWord(in, mark) && ReadInt(in, box.n) && ReadReal(in, box.b) && ReadReal(in, box.h) &&
                      readRigidities()))
                    return false;
                table.AddBoxMaterialRow(element, type, base[0], base[1], base[2], base[3], box, rigidities());
                return true;
            }
            case kMaterialUserOrtho:
                if (!readRigidities()) return false;
                table.AddUserOrthoMaterialRow(element, type, base[0], base[1], base[2], base[3], rigidities());
                return true;
            // Other types in range have no continuation line.
            default: table.AddMaterialRow(element, type, base[0], base[1], base[2], base[3]); return true;
        }
    });
}

int ReadNodalTableBlock(NodalActionTable& table, std::istream& in, const std::string& keyword, NodalKind kind) {
    table.SetValuesPerRow(6);
    table.SetCount(0);
    table.SetNodalKind(kind);
    // Each row: a target word, six integer flags, then six reals.
    return ReadRows(table, in, keyword, [&] {
        std::string target;
        std::array<int, 6> flags{};
        std::array<double, 6> values{};
        if (!ReadWord(in, target)) return false;
        for (int& f : flags)
            if (!ReadInt(in, f)) return false;
        if (!ReadReals(in, values)) return false;
        table.AddNodalActionRow(target, values, flags);
        return true;
    });
}

int ReadConcentratedTableBlock(ConcentratedActionTable& table, std::istream& in, const std::string& keyword,
                               PointKind kind) {
    table.SetCoordinatesPerRow(3);
    table.SetValuesPerRow(6);
    table.SetCount(0);
    table.SetPointKind(kind);
    // Each row: three coordinates then six values, with no target word.
    return ReadRows(table, in, keyword, [&] {
        std::array<double, 3> coordinates{};
        std::array<double, 6> values{};
        if (!ReadReals(in, coordinates) || !ReadReals(in, values)) return false;
        table.AddConcentratedActionRow(values, coordinates);
        return true;
    });
}

int ReadEdgeTableBlock(EdgeActionTable& table, std::istream& in, const std::string& keyword, EdgeKind kind) {
    table.SetCount(0);
    table.SetEdgeKind(kind);
    // Each row: target word, side, dof, then three reals.
    return ReadRows(table, in, keyword, [&] {
        std::string target;
        int side = 0;
        int dof = 0;
        std::array<double, 3> values{};
        if (!ReadWord(in, target) || !ReadInt(in, side) || !ReadInt(in, dof) || !ReadReals(in, values)) return false;
        table.AddEdgeActionRow(target, side, dof, values);
        return true;
    });
}

int ReadSetListBlock(SetMemberList& members, std::istream& in, const std::string& setName, SetKind kind) {
    // The list closes with "END_" and the set name; side stays 1 for sets that are not edge sets.
    return ReadRows(members, in, setName, [&] {
        std::string first;
        int final = 0;
        int increment = 0;
        int side = 1;
        if (!ReadWord(in, first) || !ReadInt(in, final) || !ReadInt(in, increment)) return false;
        if (kind == SetKind::Edge && !ReadInt(in, side)) return false;
        members.AddSetMemberRow(first, final, increment, side);
        return true;
    });
}

int ReadSetBlock(SetTable& table, std::istream& in, const std::string& keyword, SetKind kind) {
    table.SetCount(0);
    table.SetSetKind(kind);
    // Each set name read so far, with the position just after it: a set
    // given twice would be read as the first by some and as both by others.
    std::unordered_map<std::string, long long> seen;
    return ReadRows(table, in, keyword, [&] {
        std::string name;
        if (!ReadWord(in, name)) return false;
        // The position after the name is stored so that a repeat can be refused naming both
        // places.
        const auto [earlier, added] = seen.emplace(name, static_cast<long long>(in.tellg()));
        if (!added)
            return modelfile::RefuseWord(in, name, "set \"" + name + "\" is given a second time", earlier->second);
        // The member reader's result is not used: a set whose member rows
        // end with another word is still added.
        SetMemberList members;
        ReadSetListBlock(members, in, name, kind);
        // Only a failed stream fails the set; a list closed by another word is kept.
        if (!in) return false;
        // A set without member rows (such as "ALL") keeps no member list.
        table.AddSetRow(name, members.GetCount() > 0 ? &members : nullptr);
        return true;
    });
}

int ReadCutLineBlock(CutLineTable& table, std::istream& in, const std::string& keyword) {
    table.SetCount(0);
    // The header row; when the block does not begin with it, its first word
    // is lost.
    std::string word;
    // When no word at all can be read the block fails at once, with the count already reset to 0.
    if (!ReadWord(in, word)) return 1;
    if (word == "*") {
        int option = 0;
        int division = 0;
        if (!ReadInt(in, option) || !ReadInt(in, division)) return 1;
        // An option of 0 is stored as 1: "* 0 2" gives option 1 and division code 2.
        table.SetInterpolationOption(option == 0 ? 1 : option);
        table.SetSegmentDivisionCode(division);
    }
    return ReadRows(table, in, keyword, [&] {
        int line = 0;
        std::array<double, 4> c{};
        // The line number is read only to skip it; each row's four reals are start y, start z, end
        // y and end z.
        if (!ReadInt(in, line) || !ReadReals(in, c)) return false;
        table.AddCutLineRow(c[0], c[1], c[2], c[3]);
        return true;
    });
}
