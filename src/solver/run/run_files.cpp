/*
 * Opens and closes the files of one run and writes run errors to the open output files. start_run
 * reads six lines of torve.dat for the file names, opens the input, listing, results, message and
 * cut files and three scratch units, and starts the message file with a header and the start time.
 * end_run frees the work arrays, writes the execution time, closes the files and deletes the
 * scratch units. report_run_error and report_file_failure write only to units that are open, so
 * they work at any stage. end_run measures time from the start recorded by start_run.
 */
#include "solver/run/run_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace parvane {

namespace {

void write_date_time(RunState& st, const fio::DateTime& d) {
    fio::Writer(st.units, kUnitMessages).i(d.month, 2).lit("/").i(d.day, 2, 2).lit("/").i(d.year, 4, 4);
    fio::Writer(st.units, kUnitMessages)
        .i(d.hour, 2)
        .lit(":")
        .i(d.minute, 2, 2)
        .lit(":")
        .i(d.second, 2, 2)
        .lit(":")
        .i(d.hundredth, 2, 2);
}

std::string trim_right(const std::string& s) {
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
    return s.substr(0, n);
}

}  // namespace

void report_run_error(RunState& st, const std::string& text) {
    // Each unit is checked first, so a failure before the files are open writes nothing.
    if (st.units.is_open(kUnitMessages)) fio::Writer(st.units, kUnitMessages).list({text});
    if (st.units.is_open(kUnitListing)) fio::Writer(st.units, kUnitListing).list({text});
}

void report_file_failure(RunState& st, const char* action, const std::string& path, int error) {
    // error is an errno value, turned into text by strerror.
    if (!st.units.is_open(kUnitMessages)) return;
    fio::Writer(st.units, kUnitMessages)
        .list({std::string("error ") + action + " file " + path + ": " + std::strerror(error)});
}

void start_run(RunState& st, int& status) {
    // The process may run many analyses (the program loads the library once
    // per run but stays): the execution time is counted from here.
    st.start_cpu_seconds = fio::cpu_time_seconds();
    st.start_time = fio::now();

    // Control file: six whole lines.
    std::vector<std::string> lines;
    // Without torve.dat no message file name is known, so the status is the only sign of the
    // failure.
    if (st.units.open(kUnitControl, "torve.dat", fio::OpenStatus::Old) != fio::kOk) {
        status = kStatusRunFiles;
        return;
    }
    // Reading stops at the first failed read, so lines holds between 0 and 6 entries.
    for (int k = 0; k < 6; ++k) {
        std::string line;
        if (st.units.read_line(kUnitControl, line) != fio::kOk) break;
        lines.push_back(trim_right(line));
    }
    st.units.close(kUnitControl);
    if (lines.size() >= 1) st.file_names[0] = lines[0];  // the document path, overwritten below
    if (lines.size() >= 2) st.file_names[1] = lines[1];
    if (lines.size() >= 3) st.file_names[2] = lines[2];
    if (lines.size() >= 4) st.file_names[3] = lines[3];
    // The fifth line names the message file.
    if (lines.size() >= 5) st.file_names[0] = lines[4];
    if (lines.size() >= 6) st.file_names[4] = lines[5];
    if (lines.size() < 6) {
        // Tell it in the message file when its name was given.
        if (lines.size() >= 5 && !st.file_names[0].empty())
            st.units.open(kUnitMessages, st.file_names[0], fio::OpenStatus::Unknown, fio::Form::Formatted,
                          fio::Position::Append);
        report_run_error(st, "error in reading the control file torve.dat: fewer than six lines");
        status = kStatusRunFiles;
        return;
    }

    // The start time is taken again once the control file has been read.
    st.start_time = fio::now();

    struct RunFile {
        int unit;
        std::string name;
        fio::OpenStatus open_status;
        fio::Form form;
        fio::Position pos;
    };
    // The input file must already exist (Old); the message file is appended to, and the three
    // scratch units are unformatted.
    const RunFile files[] = {
        {kUnitInput, st.file_names[1], fio::OpenStatus::Old, fio::Form::Formatted, fio::Position::Start},
        {kUnitListing, st.file_names[2], fio::OpenStatus::Unknown, fio::Form::Formatted, fio::Position::Start},
        {kUnitResults, st.file_names[3], fio::OpenStatus::Unknown, fio::Form::Formatted, fio::Position::Start},
        {kUnitMessages, st.file_names[0], fio::OpenStatus::Unknown, fio::Form::Formatted, fio::Position::Append},
        {kUnitCut, st.file_names[4], fio::OpenStatus::Unknown, fio::Form::Formatted, fio::Position::Start},
        {kUnitFort3, "fort3", fio::OpenStatus::Unknown, fio::Form::Unformatted, fio::Position::Start},
        {kUnitFort4, "fort4", fio::OpenStatus::Unknown, fio::Form::Unformatted, fio::Position::Start},
        {kUnitFort2, "fort2", fio::OpenStatus::Unknown, fio::Form::Unformatted, fio::Position::Start},
    };
    for (const RunFile& f : files) {
        if (st.units.open(f.unit, f.name, f.open_status, f.form, f.pos) != fio::kOk) {
            // If the message file is not open yet, it is opened here so the failure is recorded;
            // this is skipped when the message file itself failed.
            if (!st.units.is_open(kUnitMessages) && !st.file_names[0].empty() && f.unit != kUnitMessages)
                st.units.open(kUnitMessages, st.file_names[0], fio::OpenStatus::Unknown, fio::Form::Formatted,
                              fio::Position::Append);
            report_run_error(st, "error in opening file " + f.name);
            status = kStatusRunFiles;
            return;
        }
    }

    // The message file holds each line as it is written: a run ended from
    // outside (a killed process) leaves every line up to its end.
    st.units.flush_each_record(kUnitMessages);
    fio::Writer(st.units, kUnitMessages).list({"****** Run Analysis ******"});
    write_date_time(st, st.start_time);

    // The scratch units are rewound to their start before the analysis uses them.
    st.units.rewind(kUnitFort2);
    st.units.rewind(kUnitFort3);
    st.units.rewind(kUnitFort4);
}

void end_run(RunState& st, int& status) {
    // The work arrays are freed before anything is written; the termination banner is written only
    // for a failure status.
    release_work_arrays(st);
    if (status > 0) write_termination_banner(st);

    // The elapsed CPU time is clamped at zero.
    const float seconds = std::max(0.0f, fio::cpu_time_seconds() - st.start_cpu_seconds);
    if (st.units.is_open(kUnitListing)) {
        fio::Writer(st.units, kUnitListing);
        fio::Writer(st.units, kUnitListing).list({"Execution time", fio::list_item(seconds), "seconds."});
        fio::Writer(st.units, kUnitListing);
    }
    if (st.units.is_open(kUnitMessages)) {
        fio::Writer(st.units, kUnitMessages);
        fio::Writer(st.units, kUnitMessages).list({"Execution time", fio::list_item(seconds), "seconds."});
        fio::Writer(st.units, kUnitMessages);
        write_date_time(st, fio::now());
    }

    // The input file's close result is not checked.
    st.units.close(kUnitInput);
    // A run file that cannot be completed (a full disk shows when its buffers
    // are written at the close) fails the run, named in the message file.
    for (int unit : {kUnitListing, kUnitResults}) {
        // The path is taken before the close so that the report can name the file.
        const std::string path = st.units.path(unit);
        if (st.units.is_open(unit) && st.units.close(unit) != fio::kOk) {
            report_file_failure(st, "closing", path, errno);
            // A failed close sets kStatusRunFiles and writes the banner only when no failure
            // status was set before, so the banner is not repeated.
            if (status <= 0) {
                status = kStatusRunFiles;
                write_termination_banner(st);
            }
        }
    }
    // The message file is closed only after the close failures have been reported to it.
    st.units.close(kUnitMessages);
    // The scratch units are deleted whether the run succeeded or failed.
    st.units.close(kUnitFort2, fio::CloseStatus::Delete);
    st.units.close(kUnitFort3, fio::CloseStatus::Delete);
    st.units.close(kUnitFort4, fio::CloseStatus::Delete);
    // A cut-results file still open here was not finished by the cut stage.
    st.units.close(kUnitCut, status > 0 ? fio::CloseStatus::Delete : fio::CloseStatus::Keep);
    st.units.close(kUnitCutTmp, fio::CloseStatus::Delete);
    // Any unit still open is closed last.
    st.units.close_all();
}

}  // namespace parvane
