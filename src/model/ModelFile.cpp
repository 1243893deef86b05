#include "model/ModelFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "model/ModelCodes.h"
#include "model/ModelData.h"
#include "model/ModelFileBlocks.h"
#include "model/ModelFileText.h"

using modelfile::FormatReal;
using modelfile::ReadInt;
using modelfile::ReadLine;
using modelfile::ReadReal;
using modelfile::ReadReals;
using modelfile::ReadWord;
using modelfile::SkipRestOfLine;

namespace {

const char* const kNodalKeywords[5] = {"NODAL_CONSTRAINT_DATA", "NODAL_LOAD_DATA", "NODAL_STIFFNESS_DATA",
                                       "DISTRIBUTED_LOAD_DATA", "DISTRIBUTED_STIFFNESS_DATA"};
// The table kind of each of those keywords, and below of the set keywords.
constexpr NodalKind kNodalKinds[5] = {NodalKind::Constraint, NodalKind::Load, NodalKind::Stiffness,
                                      NodalKind::DistributedLoad, NodalKind::DistributedStiffness};
const char* const kSetKeywords[3] = {"NODESET_DATA", "ELEMENTSET_DATA", "EDGESET_DATA"};
constexpr SetKind kSetKinds[3] = {SetKind::Node, SetKind::Element, SetKind::Edge};

// Ring point counts beyond this cannot come from a real pattern; they would
// only make the pattern computation exhaust memory.
constexpr int kMaxRingPoints = 100000;

// Texts written as whole lines must not break the line structure.
std::string OneLine(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

bool ReadLineInt(std::istream& in, int& value) {
    if (!ReadInt(in, value)) return false;
    SkipRestOfLine(in);
    return true;
}

// Two reals at the start of a line; anything after them is ignored.
bool ParsePointLine(const std::string& line, double& deformation, double& force) {
    std::istringstream ls(line);
    return ReadReal(ls, deformation) && ReadReal(ls, force);
}

// Opens a regular file for reading without blocking on a pipe; -1 with the
// reason in `why` for anything else.
int OpenRegularFile(const std::string& path, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file (a pipe, socket or device)";
        ::close(fd);
        return -1;
    }
    // Reads of a regular file block as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Loads the whole file with CR LF line ends turned into LF; false with the
// reason in `why`.
bool LoadFile(const std::string& path, std::string& content, std::string& why) {
    const int fd = OpenRegularFile(path, why);
    if (fd < 0) return false;
    std::string raw;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        raw.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    content = modelfile::NormaliseLineEnds(modelfile::WithoutByteOrderMark(raw));
    return true;
}

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The file that a save to `path` replaces: a symbolic link is followed to
// its target (which may not exist yet), so that the link stays a link.
std::string SaveTarget(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat ls {};
        if (::lstat(target.c_str(), &ls) != 0 || !S_ISLNK(ls.st_mode)) break;
        std::string link(static_cast<std::size_t>(ls.st_size > 0 ? ls.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) break;
        link.resize(static_cast<std::size_t>(n));
        if (link[0] != '/') {
            const std::size_t slash = target.rfind('/');
            link = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
        }
        target = link;
    }
    return target;
}

// Writes `data` to a new file beside the file that `path` names (a link's
// target) and renames it over that file only when every write succeeded, so
// a failed save leaves the old file intact.  A file the user may not write is
// refused like a failed save, and so is one that nobody may write; the
// replacement keeps the old permission bits.
// Removes the temporary files "<path>.tmp<pid>_<n>" of saves whose process
// is gone (a save killed between writing and renaming); a save still
// running in another process keeps its file.
void RemoveStaleTempFiles(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const std::size_t underscore = rest.find('_');
        if (underscore == 0 || underscore == std::string::npos ||
            rest.find_first_not_of("0123456789_") != std::string::npos)
            continue;
        const long pid = std::strtol(rest.substr(0, underscore).c_str(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
    }
}

// Writes `data` over the file at `path` in place, so that every name of a
// file with more than one (hard links) sees the new content.  The room is
// reserved first: a save that cannot have it fails with the file unchanged.
bool WriteInPlace(const std::string& path, const std::string& data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const off_t size = static_cast<off_t>(data.size());
    int error = size > 0 ? ::posix_fallocate(fd, 0, size) : 0;
    bool ok = error == 0;
    if (ok) {
        ok = ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, data) && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
        error = ok ? 0 : errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    errno = error;
    return ok;
}

int ReplaceFile(const std::string& linkPath, const std::string& data) {
    const std::string path = SaveTarget(linkPath);
    RemoveStaleTempFiles(path);
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 &&
        (::access(path.c_str(), W_OK) != 0 || (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
        errno = EACCES;
        return 1;  // write-protected (even the superuser keeps off a file nobody may write)
    }
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return 1;
    }
    if (fd < 0) return 1;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
    bool ok = WriteAll(fd, data);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // A file reached by more names than this one is written through, its
    // other names kept; a file of one name is replaced at once.
    const bool shared = S_ISREG(st.st_mode) && st.st_nlink > 1;
    if (ok && shared) ok = WriteInPlace(path, data);
    if (ok && shared) {
        ::unlink(temp.c_str());
        return 0;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return 0;
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return 1;
}

void WriteListBlocks(const ModelData& m, std::ostream& out) {
    if (m.nodePaths) {
        const int count = m.NodePathCount();
        out << "NODEPATH_DATA\n" << count << '\n';
        for (int i = 0; i < count; ++i) {
            const NodePath* p = m.NodePathAt(i);
            if (!p) break;
            out << OneLine(p->name) << '\n'
                << OneLine(p->nodeListText) << '\n'
                << p->startNode << "  " << p->endNode << '\n'
                << p->mode << '\n';
        }
        out << "END_NODEPATH_DATA\n\n";
    }
}

}  // namespace

void WriteTemplateBlock(const ModelData& m, std::ostream& out) {
    out << "MODEL_PROFILE_DATA\n" << CodeNumber(m.templateKind) << '\n';
    if (m.templateKind != TemplateKind::Octagon && m.templateKind != TemplateKind::Circular) return;
    const std::array<double, 3>& plan = m.templateKind == TemplateKind::Octagon ? m.planDims1 : m.planDims2;
    out << CodeNumber(m.templateElementOption) << "  " << m.templateIntegration << '\n'
        << FormatReal(plan[0]) << "  " << FormatReal(plan[1]) << "  " << FormatReal(plan[2]) << "  "
        << FormatReal(m.templateAngle) << ' ' << FormatReal(m.sectionDims[0]) << "  " << FormatReal(m.sectionDims[1])
        << "  " << FormatReal(m.sectionDims[2]);
    for (int k = 0; k < 10; ++k) out << " 0";
    out << '\n'
        << FormatReal(m.templateLoads[0]) << "  " << FormatReal(m.templateLoads[1]) << "  "
        << FormatReal(m.templateLoads[2]);
    for (int k = 0; k < 10; ++k) out << "  0";
    out << '\n' << FormatReal(m.typicalElementSize) << "\nEND_MODEL_PROFILE_DATA\n";
}

void ReadTemplateBlock(ModelData& m, std::istream& in) {
    int kind = 0;
    if (!ReadInt(in, kind)) return;
    const std::optional<TemplateKind> code = ModelCode<TemplateKind>(kind);
    // A kind of no template would be kept and written back as it is.
    if (!code) {
        modelfile::RefuseWord(in, std::to_string(kind), "template kind " + std::to_string(kind) + " is not 0, 1 or 2");
        return;
    }
    m.templateKind = *code;
    if (code != TemplateKind::Octagon && code != TemplateKind::Circular) return;
    int option = 0, rule = 0;
    std::array<double, 17> dims{};
    std::array<double, 13> loads{};
    double size = 0;
    std::string end;
    if (!(ReadInt(in, option) && ReadInt(in, rule) && ReadReals(in, dims) && ReadReals(in, loads) &&
          ReadReal(in, size) && ReadWord(in, end)))
        return;
    if (end != "END_MODEL_PROFILE_DATA") {
        modelfile::RefuseWord(in, end, "the block ends with \"" + end + "\", not END_MODEL_PROFILE_DATA");
        return;
    }
    // The element option is kept as read, and written back so.
    m.templateElementOption = static_cast<TemplateElement>(option);
    m.templateIntegration = rule;
    std::array<double, 3>& plan = code == TemplateKind::Octagon ? m.planDims1 : m.planDims2;
    plan = {dims[0], dims[1], dims[2]};
    m.templateAngle = dims[3];
    m.sectionDims = {dims[4], dims[5], dims[6]};
    m.templateLoads = {loads[0], loads[1], loads[2]};
    m.typicalElementSize = size;
}

int FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? 1 : 0;
}

long long RegularFileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

std::string WhyNotReadableFile(const std::string& path) {
    std::string why;
    const int fd = OpenRegularFile(path, why);
    if (fd >= 0) ::close(fd);
    return why;
}

FirstWord ModelData::ReadFirstLine(const std::string& path) {
    // The first word, read to at most the longest word the file may hold; a
    // longer one (or anything but a regular file) is no model file.
    std::string why;
    const int fd = OpenRegularFile(path, why);
    if (fd < 0) return {{}, Failure::Because(why)};
    std::string head;
    char buffer[512];
    ssize_t n = 0;
    int error = 0;
    while (head.size() < 4 * modelfile::kMaxWordLength &&
           ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0) head.append(buffer, static_cast<std::size_t>(n));
    if (n < 0) error = errno;
    ::close(fd);
    if (error != 0) return {{}, Failure::OfSystem(error)};
    const std::string text = modelfile::WithoutByteOrderMark(head);
    std::istringstream in(text);
    std::string word;
    const Failure tooLong = Failure::Because("the file begins with a word longer than any of a model file");
    if (!ReadWord(in, word)) {
        if (text.find_first_not_of(" \t\r\n\v\f") != std::string::npos) return {{}, tooLong};
        return {{}, Failure::Because(head.empty() ? "the file is empty" : "the file holds no word")};
    }
    // A word that reaches the end of what was read may go on beyond it.
    if (in.eof() && head.size() >= 4 * modelfile::kMaxWordLength) return {{}, tooLong};
    return {word, Failure()};
}

Failure ModelData::WriteModelFile(const std::string& path) {
    errno = 0;
    std::string text;
    if (!ModelFileText(text) || ReplaceFile(path, text) != 0) return Failure::OfSystem();
    return {};
}

bool ModelData::ModelFileText(std::string& text) const {
    std::ostringstream out;
    out << version << '\n';
    if (halvorFlag != 0) out << "HALVOR_FC\n";
    out << "TITLE\n" << OneLine(title) << '\n';
    if (soilModel == SoilKind::Mindlin)
        out << "SOIL_STIFFNESS_DATA_MINDLIN\n"
            << FormatReal(soilValues[0]) << '\t' << FormatReal(soilValues[2]) << '\t' << FormatReal(soilValues[3])
            << "\nEND_SOIL_STIFFNESS_DATA_MINDLIN\n";
    else if (soilModel == SoilKind::Vlasov)
        out << "SOIL_STIFFNESS_DATA_VLASOV\n"
            << FormatReal(soilValues[0]) << '\t' << FormatReal(soilValues[1]) << '\t' << FormatReal(soilValues[2])
            << '\t' << FormatReal(soilValues[4]) << '\t' << FormatReal(soilValues[5])
            << "\nEND_SOIL_STIFFNESS_DATA_VLASOV\n";
    out << "UNIT_DATA\n*\t" << unitCode << "\nEND_UNIT_DATA\n";

    if (nodeTable && nodeTable->GetCount() > 0) {
        out << "NODE_DATA\n";
        WriteNodeBlock(*nodeTable, out, "NODE_DATA");
    }
    if (materialTable && materialTable->GetCount() > 0) {
        out << "MATERIAL_DATA\n";
        WriteMaterialBlock(*materialTable, out, "MATERIAL_DATA");
    }
    if (elementTable && elementTable->GetCount() > 0) {
        out << "ELEMENT_DATA\n";
        WriteElementBlock(*elementTable, out, "ELEMENT_DATA");
    }
    for (int k = 0; k < 5; ++k) {
        const NodalActionTable* t = nodalTables[static_cast<std::size_t>(k)].get();
        if (t && t->GetCount() > 0) {
            out << kNodalKeywords[k] << '\n';
            WriteNodalTableBlock(*t, out, kNodalKeywords[k]);
        }
    }
    const std::pair<const ConcentratedActionTable*, const char*> concentrated[3] = {
        {concentratedLoads.get(), "CONCENTRATED_LOAD_DATA"},
        {concentratedStiffness.get(), "CONCENTRATED_STIFFNESS_DATA"},
        {totalConcentratedStiffness.get(), "TOTAL_CONCENTRATED_STIFFNESS_DATA"}};
    for (const auto& [t, keyword] : concentrated)
        if (t && t->GetCount() > 0) {
            out << keyword << '\n';
            WriteConcentratedTableBlock(*t, out, keyword);
        }
    const std::pair<const EdgeActionTable*, const char*> edges[2] = {{edgeLoads.get(), "EDGE_LOAD_DATA"},
                                                                     {edgeStiffness.get(), "EDGE_STIFFNESS_DATA"}};
    for (const auto& [t, keyword] : edges)
        if (t && t->GetCount() > 0) {
            out << keyword << '\n';
            WriteEdgeTableBlock(*t, out, keyword);
        }
    out << "TIME_STEPPING_DATA\n"
        << FormatReal(initialIncrement) << '\t' << FormatReal(initialTime) << '\t' << FormatReal(finalTime) << '\t'
        << FormatReal(minIncrement) << '\t' << iterationsPerStep << '\t' << FormatReal(errorTolerance)
        << "\nEND_TIME_STEPPING_DATA\n";
    for (int k = 0; k < 3; ++k) {
        const SetTable* t = setTables[static_cast<std::size_t>(k)].get();
        if (t && t->GetCount() > 0) {
            out << kSetKeywords[k] << '\n';
            WriteSetBlock(*t, out, kSetKeywords[k], kSetKinds[k]);
        }
    }
    if (storedCutLines && storedCutLines->GetCount() > 0) {
        out << "CUTLINE_DATA\n";
        WriteCutLineBlock(*storedCutLines, out, "CUTLINE_DATA");
        out << '\n';
    }
    WriteListBlocks(*this, out);
    if (ring1Points > 0)
        out << "EQUIV_CONCENTRATED_LOAD_DATA\n"
            << ring1Points << '\t' << FormatReal(ring1Radius) << '\t' << FormatReal(ring1Angle) << '\t' << ring2Points
            << '\t' << FormatReal(ring2Radius) << '\t' << FormatReal(ring2Angle) << '\t' << twoRings << '\n'
            << FormatReal(patternLoads[0]) << '\t' << FormatReal(patternLoads[1]) << '\t' << FormatReal(patternLoads[2])
            << '\t' << FormatReal(patternLoads[3]) << '\t' << FormatReal(patternLoads[4]) << '\t'
            << FormatReal(patternLoads[5]) << '\t' << FormatReal(patternCentre[0]) << '\t'
            << FormatReal(patternCentre[1]) << '\t' << FormatReal(patternCentre[2])
            << "\nEND_EQUIV_CONCENTRATED_LOAD_DATA\n";

    WriteTemplateBlock(*this, out);

    if (nonlinearSprings) {
        const int count = NonlinearSpringCount();
        out << "NONLINEAR_SPRING_DATA\n" << count << '\n';
        for (int i = 0; i < count; ++i) {
            const NonlinearSpring* s = NonlinearSpringAt(i);
            if (!s) break;
            const std::size_t n = s->deformations.size();
            out << OneLine(s->name) << '\n' << n << '\n';
            for (std::size_t j = 0; j < n; ++j)
                out << FormatReal(s->deformations[j]) << "   " << FormatReal(j < s->forces.size() ? s->forces[j] : 0.0)
                    << '\n';
        }
        out << "END_NONLINEAR_SPRING_DATA\n";
    }
    if (nonlinearActions) {
        const int count = NonlinearActionCount();
        out << "NONLINEAR_NODAL_STIFFNESS_DATA\n" << count << '\n';
        for (int i = 0; i < count; ++i) {
            const NonlinearAction* a = NonlinearActionAt(i);
            if (!a) break;
            out << OneLine(a->groupName) << '\n'
                << OneLine(a->nodeText) << '\n'
                << a->reserved << '\n'
                << a->springNumber << '\n'
                << OneLine(a->springName) << '\n'
                << (a->setSelector ? 1 : 0) << '\n';
        }
        out << "END_NONLINEAR_NODAL_STIFFNESS_DATA\n";
    }
    out << "END_DATA\n";
    text = out.str();
    return static_cast<bool>(out);
}

namespace {

// Reads the keywords of the file after the version word; returns the result
// code of ModelData::ReadModelFile.
class KeywordReader {
public:
    KeywordReader(ModelData& model, std::istream& in, const std::string& content)
        : m_(model), in_(in), content_(content) {}

    int Run() {
        for (;;) {
            std::string word;
            if (!ReadWord(in_, word)) return modelread::kNodeSetBlockOrNoKeyword;
            if (word == "END_DATA") return AfterEnd();
            block_ = word;
            blockEnd_ = static_cast<long long>(in_.tellg());
            if (Repeated(word)) return modelread::kBlockRefused;
            const int code = Dispatch(word);
            if (code != modelread::kRead) return code;
            blocks_.push_back({word, blockEnd_, in_ ? DataLines(word, static_cast<long long>(in_.tellg())) : 0});
            // A block that stopped short leaves the stream failed; the next
            // keyword read then fails too.
            if (!in_) return modelread::kNodeSetBlockOrNoKeyword;
        }
    }

    // The keyword of the block being read ("" before the first) and the
    // position just after it.
    const std::string& Block() const { return block_; }
    long long BlockEnd() const { return blockEnd_; }

    // Why the reader refused a block (result modelread::kBlockRefused): the block
    // given a second time or the block after END_DATA, with the positions
    // just after its keyword and after the keyword it collides with.
    struct BlockRefusal {
        bool afterEnd = false;
        std::string block, earlierBlock;
        long long at = -1, earlier = -1;
    };
    const BlockRefusal& Refusal() const { return refusal_; }

    // Each block read: its keyword, the position just after the keyword and
    // the count of its data lines (lines that are neither blank nor the
    // keyword's, the end word's or a header's line).
    struct ReadBlock {
        std::string keyword;
        long long at = -1;
        int dataLines = 0;
    };
    const std::vector<ReadBlock>& Blocks() const { return blocks_; }

private:
    // Data lines of block `keyword` read from blockEnd_ to `end`.
    int DataLines(const std::string& keyword, long long end) const {
        if (end < blockEnd_ || blockEnd_ < 0) return 0;
        const std::string_view text = std::string_view(content_).substr(static_cast<std::size_t>(blockEnd_),
                                                                        static_cast<std::size_t>(end - blockEnd_));
        // The first piece is the rest of the keyword's line, the last the
        // line the block ends on.
        int lines = 0;
        std::size_t start = text.find('\n');
        while (start != std::string_view::npos) {
            const std::size_t next = text.find('\n', start + 1);
            if (next == std::string_view::npos) break;
            const std::string_view line = text.substr(start + 1, next - start - 1);
            if (line.find_first_not_of(" \t\r") != std::string_view::npos) ++lines;
            start = next;
        }
        // The element type line and the cut lines' option line are headers.
        if ((keyword == "ELEMENT_DATA" || keyword == "CUTLINE_DATA") && lines > 0) --lines;
        return lines;
    }

    // Text after END_DATA is not read, but a block keyword there means the
    // END_DATA line is stray: the blocks after it would be lost, and with
    // them the rows a save writes back.
    int AfterEnd() {
        const long long end = static_cast<long long>(in_.tellg());
        std::string word;
        while (ReadWord(in_, word))
            if (IsBlockKeyword(word)) {
                refusal_ = {true, word, "END_DATA", static_cast<long long>(in_.tellg()), end};
                return modelread::kBlockRefused;
            }
        return 0;
    }

    // A block given twice would replace the first one's rows (the soil
    // keywords are one block: the model has one soil).
    bool Repeated(const std::string& word) {
        if (word == "HALVOR_FC") return false;
        const std::string key = IsSoilKeyword(word) ? std::string("SOIL") : word;
        const auto [first, added] = seen_.emplace(key, std::make_pair(word, blockEnd_));
        if (added) return false;
        refusal_ = {false, word, first->second.first, blockEnd_, first->second.second};
        return true;
    }

    static bool IsSoilKeyword(const std::string& w) {
        return w == "SOIL_STIFFNESS_DATA" || w == "SOIL_STIFFNESS_DATA_MINDLIN" || w == "SOIL_STIFFNESS_DATA_VLASOV";
    }

    static bool IsBlockKeyword(const std::string& w) {
        static const char* const kOthers[] = {"TITLE",
                                              "HALVOR_FC",
                                              "UNIT_DATA",
                                              "NODE_DATA",
                                              "MATERIAL_DATA",
                                              "ELEMENT_DATA",
                                              "CONCENTRATED_LOAD_DATA",
                                              "CONCENTRATED_STIFFNESS_DATA",
                                              "TOTAL_CONCENTRATED_STIFFNESS_DATA",
                                              "EDGE_LOAD_DATA",
                                              "EDGE_STIFFNESS_DATA",
                                              "TIME_STEPPING_DATA",
                                              "EQUIV_CONCENTRATED_LOAD_DATA",
                                              "CUTLINE_DATA",
                                              "NODEPATH_DATA",
                                              "MODEL_PROFILE_DATA",
                                              "NONLINEAR_SPRING_DATA",
                                              "NONLINEAR_NODAL_STIFFNESS_DATA"};
        for (const char* k : kOthers)
            if (w == k) return true;
        for (const char* k : kNodalKeywords)
            if (w == k) return true;
        for (const char* k : kSetKeywords)
            if (w == k) return true;
        return IsSoilKeyword(w);
    }

    template <class Table, class... Args>
    int TableBlock(std::unique_ptr<Table>& slot, int failCode,
                   int (*read)(Table&, std::istream&, const std::string&, Args...), const std::string& keyword,
                   Args... args) {
        slot = std::make_unique<Table>();
        slot->SetModel(&m_);
        return read(*slot, in_, keyword, args...) == 0 ? 0 : failCode;
    }

    int Dispatch(const std::string& w) {
        if (w == "TITLE") return Title();
        if (w == "HALVOR_FC") {
            m_.halvorFlag = 1;
            return 0;
        }
        if (w == "UNIT_DATA") return Unit();
        if (w == "NODE_DATA") {
            const int code = TableBlock<NodeTable>(m_.nodeTable, modelread::kNodeBlock, ReadNodeBlock, w);
            if (code == modelread::kRead) m_.nodeCount = m_.nodeTable->GetCount();
            return code;
        }
        if (w == "MATERIAL_DATA")
            return TableBlock<MaterialTable>(m_.materialTable, modelread::kMaterialOrCutLineBlock, ReadMaterialBlock,
                                             w);
        if (w == "ELEMENT_DATA") {
            const int code =
                TableBlock<ElementTable>(m_.elementTable, modelread::kElementBlockOrSpringLine, ReadElementBlock, w);
            if (code == modelread::kRead) {
                m_.edgeFlags.assign(static_cast<std::size_t>(m_.elementTable->GetCount()) * 4, 0);
                m_.BuildEdgeFlags();
            }
            return code;
        }
        for (int k = 0; k < 5; ++k)
            if (w == kNodalKeywords[k])
                return TableBlock<NodalActionTable, NodalKind>(m_.nodalTables[static_cast<std::size_t>(k)],
                                                               modelread::kFirstNodalBlock + k, ReadNodalTableBlock, w,
                                                               kNodalKinds[k]);
        if (w == "CONCENTRATED_LOAD_DATA")
            return TableBlock<ConcentratedActionTable, PointKind>(m_.concentratedLoads, modelread::kLoadBlockOrTitle,
                                                                  ReadConcentratedTableBlock, w, PointKind::Load);
        if (w == "CONCENTRATED_STIFFNESS_DATA")
            return TableBlock<ConcentratedActionTable, PointKind>(m_.concentratedStiffness,
                                                                  modelread::kStiffnessBlockOrUnknownWord,
                                                                  ReadConcentratedTableBlock, w, PointKind::Stiffness);
        if (w == "TOTAL_CONCENTRATED_STIFFNESS_DATA")
            return TableBlock<ConcentratedActionTable, PointKind>(m_.totalConcentratedStiffness,
                                                                  modelread::kStiffnessBlockOrUnknownWord,
                                                                  ReadConcentratedTableBlock, w, PointKind::Stiffness);
        if (w == "EDGE_LOAD_DATA")
            return TableBlock<EdgeActionTable, EdgeKind>(m_.edgeLoads, modelread::kLoadBlockOrTitle, ReadEdgeTableBlock,
                                                         w, EdgeKind::Load);
        if (w == "EDGE_STIFFNESS_DATA")
            return TableBlock<EdgeActionTable, EdgeKind>(m_.edgeStiffness, modelread::kStiffnessBlockOrUnknownWord,
                                                         ReadEdgeTableBlock, w, EdgeKind::Stiffness);
        for (int k = 0; k < 3; ++k)
            if (w == kSetKeywords[k])
                return TableBlock<SetTable, SetKind>(
                    m_.setTables[static_cast<std::size_t>(k)],
                    k == 0 ? modelread::kNodeSetBlockOrNoKeyword : modelread::kElementOrEdgeSetBlock, ReadSetBlock, w,
                    kSetKinds[k]);
        if (w == "TIME_STEPPING_DATA") return TimeStepping();
        if (w == "SOIL_STIFFNESS_DATA" || w == "SOIL_STIFFNESS_DATA_MINDLIN") return Mindlin();
        if (w == "SOIL_STIFFNESS_DATA_VLASOV") return Vlasov();
        if (w == "EQUIV_CONCENTRATED_LOAD_DATA") return EquivalentLoad();
        if (w == "CUTLINE_DATA")
            return TableBlock<CutLineTable>(m_.storedCutLines, modelread::kMaterialOrCutLineBlock, ReadCutLineBlock, w);
        if (w == "NODEPATH_DATA") return NodePaths();
        if (w == "MODEL_PROFILE_DATA") return Profile();
        if (w == "NONLINEAR_SPRING_DATA") return Springs();
        if (w == "NONLINEAR_NODAL_STIFFNESS_DATA") return Actions();
        return modelread::kStiffnessBlockOrUnknownWord;
    }

    int Title() {
        std::string rest;
        std::string line;
        if (!ReadLine(in_, rest) || !ReadLine(in_, line)) return modelread::kLoadBlockOrTitle;
        m_.title = line;
        return 0;
    }

    int Unit() {
        std::string star;
        std::string end;
        int unit = 0;
        if (ReadWord(in_, star) && ReadInt(in_, unit) && ReadWord(in_, end) && EndWord(end)) m_.unitCode = unit;
        return 0;
    }

    int TimeStepping() {
        std::array<double, 4> t{};
        int iterations = 0;
        double tolerance = 0;
        std::string end;
        if (ReadReals(in_, t) && ReadInt(in_, iterations) && ReadReal(in_, tolerance) && ReadWord(in_, end) &&
            EndWord(end)) {
            m_.initialIncrement = t[0];
            m_.initialTime = t[1];
            m_.finalTime = t[2];
            m_.minIncrement = t[3];
            m_.iterationsPerStep = iterations;
            m_.errorTolerance = tolerance;
        }
        return 0;
    }

    int Mindlin() {
        std::array<double, 3> v{};
        std::string end;
        if (ReadReals(in_, v) && ReadWord(in_, end) && EndWord(end)) {
            m_.soilValues[0] = v[0];
            m_.soilValues[2] = v[1];
            m_.soilValues[3] = v[2];
            m_.soilModel = SoilKind::Mindlin;
        }
        return 0;
    }

    int Vlasov() {
        std::array<double, 5> v{};
        std::string end;
        if (ReadReals(in_, v) && ReadWord(in_, end) && EndWord(end)) {
            m_.soilValues[0] = v[0];
            m_.soilValues[1] = v[1];
            m_.soilValues[2] = v[2];
            m_.soilValues[4] = v[3];
            m_.soilValues[5] = v[4];
            m_.soilModel = SoilKind::Vlasov;
        }
        return 0;
    }

    int EquivalentLoad() {
        EquivalentLoadInput load;
        std::string end;
        // Ring 1 carries the load: with no point the load and the block
        // would be lost. Ring 2 may have none (one ring), as the dialog
        // writes it.
        bool read = RingPoints(load.points1, 1, 1) && ReadReal(in_, load.radius1) && ReadReal(in_, load.angle1) &&
                    RingPoints(load.points2, 2, 0) && ReadReal(in_, load.radius2) && ReadReal(in_, load.angle2) &&
                    ReadInt(in_, load.twoRings);
        for (double* v : {&load.fx, &load.fy, &load.fz, &load.mx, &load.my, &load.mz, &load.x, &load.y, &load.z})
            read = read && ReadReal(in_, *v);
        if (!(read && ReadWord(in_, end) && EndWord(end))) return 0;
        // Stores the load and computes the pattern; reading is no edit.
        m_.TakeEquivLoadParameters(load);
        return 0;
    }

    // Reads the point count of ring `ring`: `least` to kMaxRingPoints.
    bool RingPoints(int& points, int ring, int least) {
        if (!ReadInt(in_, points)) return false;
        const std::string count = std::to_string(points);
        const std::string what = "ring " + std::to_string(ring) + " point count " + count;
        if (points < least) return modelfile::RefuseWord(in_, count, what + " is below " + std::to_string(least));
        if (points > kMaxRingPoints)
            return modelfile::RefuseWord(in_, count, what + " is above " + std::to_string(kMaxRingPoints));
        return true;
    }

    int NodePaths() {
        int count = 0;
        if (!ReadLineInt(in_, count)) return 0;
        const long long countLine = static_cast<long long>(in_.tellg()) - 1;
        int read = 0;
        const std::string* last = nullptr;  // the name line of the entry read last
        for (; read < count && in_; ++read) {
            NodePath* p = m_.AppendNodePath();
            last = &p->name;
            int start = 0, end = 0, mode = 0;
            if (!ReadLine(in_, p->name) || !ReadLine(in_, p->nodeListText) || !ReadInt(in_, start) ||
                !ReadInt(in_, end) || !ReadLineInt(in_, mode))
                break;
            p->startNode = start;
            p->endNode = end;
            p->mode = mode;
            // The node numbers follow once the whole file is read (the node
            // block may come later): ResolveNodePaths.
        }
        if (!CountReached(read, count, "node paths", countLine, last)) return 0;
        EndAfterCount(count, "node paths", countLine);
        return 0;
    }

    int Profile() {
        ReadTemplateBlock(m_, in_);
        return 0;
    }

    int Springs() {
        int count = 0;
        if (!ReadLineInt(in_, count)) return 0;
        const long long countLine = static_cast<long long>(in_.tellg()) - 1;
        // Each spring name read so far, with the start of its line: a spring
        // given twice would be found as the first wherever it is named.
        std::map<std::string, long long> seen;
        int read = 0;
        const std::string* last = nullptr;  // the name line of the entry read last
        for (; read < count && in_; ++read) {
            NonlinearSpring* s = m_.AppendNonlinearSpring();
            last = &s->name;
            int n = 0;
            const long long nameStart = static_cast<long long>(in_.tellg());
            if (!ReadLine(in_, s->name)) break;
            if (const auto [earlier, added] = seen.emplace(s->name, nameStart); !added) {
                RefuseOnLine(s->name, "spring \"" + s->name + "\" is given a second time", nameStart, earlier->second);
                return 0;
            }
            if (!ReadLineInt(in_, n)) break;
            if (n < 0) {
                RefuseOnLine(std::to_string(n),
                             "point count " + std::to_string(n) + " of spring \"" + s->name + "\" is below 0",
                             static_cast<long long>(in_.tellg()) - 1, -1);
                return 0;
            }
            for (int j = 0; j < n; ++j) {
                std::string line;
                double d = 0, f = 0;
                const long long lineStart = static_cast<long long>(in_.tellg());
                if (!ReadLine(in_, line)) return modelread::kElementBlockOrSpringLine;
                if (!ParsePointLine(line, d, f)) {
                    modelfile::ShiftRefusedWord(lineStart);
                    return modelread::kElementBlockOrSpringLine;
                }
                s->deformations.push_back(d);
                s->forces.push_back(f);
            }
        }
        if (!CountReached(read, count, "springs", countLine, last)) return 0;
        EndAfterCount(count, "springs", countLine);
        return 0;
    }

    int Actions() {
        int count = 0;
        if (!ReadLineInt(in_, count)) return 0;
        const long long countLine = static_cast<long long>(in_.tellg()) - 1;
        int read = 0;
        const std::string* last = nullptr;  // the name line of the entry read last
        for (; read < count && in_; ++read) {
            NonlinearAction* a = m_.AppendNonlinearAction();
            last = &a->groupName;
            int reserved = 0, spring = 0, selector = 0;
            if (!ReadLine(in_, a->groupName) || !ReadLine(in_, a->nodeText) || !ReadInt(in_, reserved) ||
                !ReadLineInt(in_, spring) || !ReadLine(in_, a->springName) || !ReadLineInt(in_, selector))
                break;
            a->reserved = reserved;
            a->springNumber = spring;
            a->setSelector = selector > 0 ? 1 : 0;
        }
        if (!CountReached(read, count, "groups", countLine, last)) return 0;
        EndAfterCount(count, "groups", countLine);
        return 0;
    }

    // True when `word` ends the block being read; otherwise refuses it (a
    // misspelt end word would be taken for a keyword of its own).
    bool EndWord(const std::string& word) {
        if (word == "END_" + block_) return true;
        return modelfile::RefuseWord(in_, word, "the block ends with \"" + word + "\", not END_" + block_);
    }

    // False, with the count's line refused, when the entries ran out (the
    // file or the block's end) before the `count` entries were read whole:
    // the count is larger than the block. `lastName` is the first line of
    // the entry whose reading stopped.
    // An entry that begins with the block's end word is no entry: the count
    // ran past the block, whatever the reading of it then refused.
    bool CountReached(int read, int count, const char* entries, long long countLine, const std::string* lastName) {
        if (read >= count) return true;
        if (modelfile::LastRefusedWord().end >= 0 && !(lastName && *lastName == "END_" + block_)) return true;
        RefuseOnLine(std::to_string(count),
                     "the count gives " + std::to_string(count) + " " + entries + ", but the block holds " +
                         std::to_string(read) + " whole",
                     countLine, -1);
        return false;
    }

    // Reads the end line of a block that gives its count of entries first
    // (on the line ending at `countLine`): a block going on after them
    // holds entries the count leaves out (with a count below 1: the whole
    // block), which the model would lose and a save with them.
    void EndAfterCount(int count, const char* entries, long long countLine) {
        std::string word;
        if (!in_ || !ReadWord(in_, word) || word == "END_" + block_) return;
        if (word.rfind("END_", 0) == 0) {
            EndWord(word);
            return;
        }
        RefuseOnLine(word,
                     "the count gives " + std::to_string(count) + " " + entries +
                         ", but the block goes on after them with \"" + word + "\"",
                     countLine, -1);
    }

    // Refuses `word`, read as the line that begins at `lineStart`, for
    // `reason` (the word it repeats on the line from `earlier`, -1 none).
    void RefuseOnLine(const std::string& word, const std::string& reason, long long lineStart, long long earlier) {
        modelfile::RefuseWord(in_, word, reason, earlier);
        modelfile::ShiftRefusedWord(lineStart - modelfile::LastRefusedWord().end);
    }

    ModelData& m_;
    std::istream& in_;
    const std::string& content_;
    std::vector<ReadBlock> blocks_;
    std::string block_;
    long long blockEnd_ = -1;
    // Each block read so far (by its key) with its keyword and position.
    std::map<std::string, std::pair<std::string, long long>> seen_;
    BlockRefusal refusal_;
};

// 1-based line of position `pos` of `content` (the last line for -1).
long long LineAt(const std::string& content, long long pos) {
    const std::size_t end =
        pos < 0 ? content.size() : std::min<std::size_t>(static_cast<std::size_t>(pos), content.size());
    return 1 + std::count(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(end), '\n');
}

// Why the keyword file `content` could not be read, for the message boxes:
// the line, the block and what was expected there.
std::string DescribeReadFailure(const std::string& content, int code, const KeywordReader& reader) {
    const modelfile::RefusedWord& refused = modelfile::LastRefusedWord();
    const std::string block = reader.Block().empty() ? std::string("the file head") : "block " + reader.Block();
    if (code == modelread::kBlockRefused) {
        const KeywordReader::BlockRefusal& r = reader.Refusal();
        const std::string at = "line " + std::to_string(LineAt(content, r.at));
        const std::string earlier = "line " + std::to_string(LineAt(content, r.earlier));
        if (r.afterEnd)
            return earlier + ": END_DATA before the end of the model: block " + r.block + " follows on " + at;
        if (r.block == r.earlierBlock)
            return at + ": block " + r.block + " given a second time (first on " + earlier + ")";
        return at + ": block " + r.block + " given after block " + r.earlierBlock + " (" + earlier +
               "): a model has one soil block";
    }
    if (refused.end >= 0 && !refused.reason.empty()) {
        std::string text =
            "line " + std::to_string(LineAt(content, refused.end)) + " of " + block + ": " + refused.reason;
        if (refused.earlier >= 0) text += " (first on line " + std::to_string(LineAt(content, refused.earlier)) + ")";
        return text;
    }
    if (refused.end >= 0) {
        const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(refused.end), content.size());
        const std::size_t lineStart = end == 0 ? 0 : content.rfind('\n', end - 1) + 1;
        int field = 0;
        bool inWord = false;
        for (std::size_t i = lineStart; i < end; ++i) {
            const bool blank = std::isspace(static_cast<unsigned char>(content[i])) != 0;
            if (!blank && !inWord) ++field;
            inWord = !blank;
        }
        return "line " + std::to_string(LineAt(content, static_cast<long long>(end))) + ", field " +
               std::to_string(field) + " of " + block + ": expected " + refused.expected + ", found \"" + refused.word +
               "\"";
    }
    const std::string at = "line " + std::to_string(LineAt(content, reader.BlockEnd()));
    if (code == modelread::kStiffnessBlockOrUnknownWord)
        return at + ": \"" + reader.Block() + "\" is not a block of a model file";
    if (code == modelread::kNodeSetBlockOrNoKeyword && reader.Block().empty())
        return "no block and no END_DATA after the version line";
    if (code == modelread::kNodeSetBlockOrNoKeyword)
        return "the file ends in or after " + block + " (from " + at + ") without END_DATA";
    return block + " from " + at + " does not have the expected rows";
}

// The first block of `reader` that has data lines but that a save of `m`
// would not write back (nothing of it was kept), as the read error; "" when
// there is none. The soil blocks count as one.
std::string LostBlock(const ModelData& m, const std::string& content, const KeywordReader& reader) {
    std::string text;
    m.ModelFileText(text);
    std::set<std::string> written;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        if (words >> word) written.insert(word == "SOIL_STIFFNESS_DATA_MINDLIN" ? "SOIL_STIFFNESS_DATA" : word);
    }
    for (const KeywordReader::ReadBlock& b : reader.Blocks()) {
        const std::string key = b.keyword == "SOIL_STIFFNESS_DATA_MINDLIN" ? "SOIL_STIFFNESS_DATA" : b.keyword;
        const bool soil = key == "SOIL_STIFFNESS_DATA" || key == "SOIL_STIFFNESS_DATA_VLASOV";
        const bool kept =
            written.count(key) > 0 ||
            (soil && (written.count("SOIL_STIFFNESS_DATA") > 0 || written.count("SOIL_STIFFNESS_DATA_VLASOV") > 0));
        if (b.dataLines > 0 && !kept)
            return "line " + std::to_string(LineAt(content, b.at)) + ": block " + b.keyword +
                   " has data lines, but nothing of them is kept: a save would write the model without it";
    }
    return std::string();
}

// Node numbers of every node path: mode 1 the nodes on the segment from the
// start to the end node, mode 2 the node list text (ranges stop at the
// largest node number), any other mode none.
void ResolveNodePaths(ModelData& m) {
    for (NodePath* p = m.nodePaths; p; p = p->next) m.ResolveNodePathNumbers(*p);
}

}  // namespace

void ModelData::ResolveNodePathNumbers(NodePath& path) const {
    path.nodes.clear();
    if (path.mode == 1) {
        ResolveNodePath(path.nodes, std::to_string(path.startNode), std::to_string(path.endNode));
    } else if (path.mode == 2) {
        const int limit = GetNodeTable() ? GetNodeTable()->MaxNodeId() : 0;
        path.nodes = ParseIdList(path.nodeListText, limit);
    }
}

ModelReadFailure ModelData::ReadModelFile(const std::string& path, bool skipVersion) {
    Clear();
    valuesPerNode = 6;

    int code = modelread::kNodeSetBlockOrNoKeyword;
    std::string content;
    std::string readError;
    RemoveStaleTempFiles(path);
    std::string why;
    if (LoadFile(path, content, why)) {
        std::istringstream in(content);
        std::string versionWord;
        if (skipVersion) ReadWord(in, versionWord);
        modelfile::ClearRefusedWord();
        KeywordReader reader(*this, in, content);
        code = reader.Run();
        if (code != modelread::kRead) {
            readError = DescribeReadFailure(content, code, reader);
        } else {
            readError = LostBlock(*this, content, reader);
            if (!readError.empty()) code = modelread::kBlockRefused;
        }
    } else {
        readError = "the file could not be read: " + why;
    }

    // Whatever the outcome, the model holds every table afterwards.
    CreateMissingTables();
    const std::size_t flagCount = static_cast<std::size_t>(elementTable->GetCount()) * 4;
    if (edgeFlags.size() != flagCount) {
        edgeFlags.assign(flagCount, 0);
        BuildEdgeFlags();
    }
    nodeCount = nodeTable->GetCount();
    if (code != modelread::kRead) return Failure::Because(readError).WithCode(code);
    nodeLookup.Clear();
    elementLookup.Clear();
    RebuildNodeIndex();
    ResolveNodePaths(*this);
    ResolveNonlinearActions();
    return ModelReadFailure();
}
