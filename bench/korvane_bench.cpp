// Each figure is measured against a floor that the same machine reaches in the same run: the
// plain work that the feature cannot avoid. The summary prints ours / floor.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>

#include "dialogs/DirList.h"
#include "dialogs/FileDialog.h"
#include "editor/Form1.h"
#include "frontline/FrontLineFile.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/Module1.h"
#include "preview/Form2.h"
#include "ui/Windows.h"

namespace {

FrontLineTable fullTable() {
    FrontLineTable table;
    for (int line = 0; line < FrontLineFormat::kLines; ++line) {
        for (int slot = 0; slot < 29; ++slot) {
            table.at(line, slot) = {static_cast<qint16>(10 + slot * 20 + line),
                                    static_cast<qint16>(10 + (slot * 37 + line * 11) % 300),
                                    static_cast<qint16>(slot % 2)};
        }
    }
    return table;
}

const QByteArray& sampleArea() {
    static const QByteArray area = *FrontLineFormat::encode(fullTable());
    return area;
}

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

QString sampleFile() {
    static const QString path = [] {
        const QString p = scratch().filePath("FRNTLINE.DAT");
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(sampleArea());
        return p;
    }();
    return path;
}

// 1. Decoding the record area, against copying it.
void Decode(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(FrontLineFormat::decode(sampleArea()));
    }
}
void CopyFloor(benchmark::State& state) {
    static char target[FrontLineFormat::kAreaBytes];
    for (auto _ : state) {
        char* to = target;
        const char* from = sampleArea().constData();
        benchmark::DoNotOptimize(to);  // the copy cannot be hoisted or dropped
        benchmark::DoNotOptimize(from);
        std::memcpy(to, from, sizeof target);
        benchmark::ClobberMemory();
    }
}

// 2. Loading a file into the table, against reading its 12000 bytes with QFile.
void Load(benchmark::State& state) {
    Module1& module = Windows::module();
    for (auto _ : state) {
        const Result<FrontLineTable> r = FrontLineFile::load(sampleFile());
        FrontLineFormat::replaceFileLines(module.table, *r);
        benchmark::ClobberMemory();
    }
}
void ReadFloor(benchmark::State& state) {
    for (auto _ : state) {
        QFile f(sampleFile());
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.read(FrontLineFormat::kAreaBytes));
    }
}

// 3. Saving the table, against a QSaveFile write and commit of 12000 raw bytes.
void Save(benchmark::State& state) {
    const FrontLineTable table = fullTable();
    const QString path = scratch().filePath("saved.dat");
    for (auto _ : state) {
        benchmark::DoNotOptimize(bool(FrontLineFile::save(table, path)));
    }
}
void SaveFloor(benchmark::State& state) {
    const QString path = scratch().filePath("raw.dat");
    for (auto _ : state) {
        QSaveFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        f.write(sampleArea());
        benchmark::DoNotOptimize(f.commit());
    }
}

// 4. A line switch between two full lines, against writing the 58 texts and 29 boxes and
// filling the map area.
void LineSwitch(benchmark::State& state) {
    Windows::reset();
    Windows::module().table = fullTable();
    Form1& form = Windows::Form1();
    form.show();
    int line = 0;
    for (auto _ : state) {
        form.Combo1()->setCurrentIndex(line);
        form.cb_refresh_click();
        line = 1 - line;
    }
    Windows::reset();
}
void LineSwitchFloor(benchmark::State& state) {
    Windows::reset();
    Form1& form = Windows::Form1();
    form.show();
    Form2& preview = Windows::Form2();
    QList<QLineEdit*> fields;
    QList<QCheckBox*> boxes;
    for (int i = 0; i < 29; ++i) {
        fields << form.findChild<QLineEdit*>(QString("x(%1)").arg(i))
               << form.findChild<QLineEdit*>(QString("y(%1)").arg(i));
        boxes << form.findChild<QCheckBox*>(QString("paint(%1)").arg(i));
    }
    const QStringList texts[2] = {QStringList(58, "123"), QStringList(58, "45")};
    int which = 0;
    for (auto _ : state) {
        for (int i = 0; i < 58; ++i) {
            fields[i]->setText(texts[which][i]);
        }
        for (QCheckBox* box : boxes) {
            box->setChecked(which == 0);
        }
        preview.fillBox(QPoint(1, 1), QPoint(427, 214), QColor(192, 192, 192));
        which = 1 - which;
    }
    Windows::reset();
}

// 5. Creating and showing the editor, against a plain window with as many child widgets.
void CreateEditor(benchmark::State& state) {
    Module1 module;
    for (auto _ : state) {
        auto* form = new Form1(module);
        form->show();
        QApplication::processEvents();
        delete form;
    }
}
void CreateEditorFloor(benchmark::State& state) {
    for (auto _ : state) {
        auto* window = new QWidget;
        for (int i = 0; i < 58; ++i) {
            new QLineEdit(window);
        }
        for (int i = 0; i < 30; ++i) {
            new QCheckBox(window);
        }
        for (int i = 0; i < 33; ++i) {
            new QLabel(QStringLiteral("01"), window);
        }
        for (int i = 0; i < 5; ++i) {
            new QPushButton(QStringLiteral("&Open"), window);
        }
        new QComboBox(window);
        window->show();
        QApplication::processEvents();
        delete window;
    }
}

// 6. The open dialog over a directory of many *.dat files: showing it there, and changing into
// that directory, each against reading the directory once with QDir and filling a shown plain
// QListWidget with uniform item sizes. Ours and the floor run in alternating rounds in one
// process, and the figure is the median of the per-round ratios, with their spread.
QString datDirectory(int files) {
    const QString path = scratch().filePath(QStringLiteral("dat-%1").arg(files));
    if (!QDir(path).exists()) {
        QDir().mkpath(path);
        for (int i = 0; i < files; ++i) {
            QFile(QStringLiteral("%1/front%2.dat").arg(path).arg(i, 6, 10, QChar(u'0')))
                .open(QIODevice::WriteOnly);
        }
    }
    return path;
}

template <class Work>
double millisecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Runs ours and its floors in alternating rounds; the figures are medians over the rounds.
void pairedRounds(benchmark::State& state, const std::function<void()>& ours,
                  const std::function<void()>& floor, const std::function<void()>& tight) {
    constexpr int kRounds = 11;
    std::vector<double> ratios, tightRatios, oursMs, floorMs, tightMs;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // Rotate which goes first, so that none always finds the caches warmer.
            double a = 0, b = 0, c = 0;
            const std::function<void()> steps[] = {[&] { a = millisecondsOf(ours); },
                                                   [&] { b = millisecondsOf(floor); },
                                                   [&] { c = millisecondsOf(tight); }};
            for (int k = 0; k < 3; ++k) {
                steps[(round + k) % 3]();
            }
            oursMs.push_back(a);
            floorMs.push_back(b);
            tightMs.push_back(c);
            ratios.push_back(a / b);
            tightRatios.push_back(a / c);
        }
        state.SetIterationTime(0);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["ours_ms"] = median(oursMs);
    state.counters["floor_ms"] = median(floorMs);
    state.counters["tight_ms"] = median(tightMs);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["ratio_tight"] = median(tightRatios);
    state.counters["ours_ns_per_file"] = median(oursMs) * 1e6 / double(state.range(0));
}

struct ListFloor {
    QListWidget list;
    ListFloor() {
        list.setUniformItemSizes(true);
        list.resize(160, 190);
        list.show();
    }
    void fill(const QString& path) {
        list.clear();
        list.addItems(QDir(path).entryList({QStringLiteral("*.dat")}, QDir::Files,
                                           QDir::Name | QDir::IgnoreCase));
        QApplication::processEvents();
    }
    // The least code for the same list: one pass, names sorted by their case-folded form.
    void fillTight(const QString& path) {
        list.clear();
        std::vector<std::pair<QString, QString>> keyed;
        QDirIterator it(path, {QStringLiteral("*.dat")}, QDir::Files);
        while (it.hasNext()) {
            QString name = it.nextFileInfo().fileName();
            keyed.emplace_back(name.toCaseFolded(), std::move(name));
        }
        std::sort(keyed.begin(), keyed.end());
        QStringList names;
        names.reserve(qsizetype(keyed.size()));
        for (auto& k : keyed) {
            names.append(std::move(k.second));
        }
        list.addItems(names);
        QApplication::processEvents();
    }
};

void ShowOpenDialog(benchmark::State& state) {
    const QString path = datDirectory(int(state.range(0)));
    const QString before = QDir::currentPath();
    QDir::setCurrent(path);  // the dialog starts in the working directory
    ListFloor floor;
    pairedRounds(
        state,
        [] {
            FileDialog dialog(FileDialogLayout::open(), nullptr);
            dialog.show();
            QApplication::processEvents();
        },
        [&] { floor.fill(path); }, [&] { floor.fillTight(path); });
    QDir::setCurrent(before);
}

void ChangeIntoDirectory(benchmark::State& state) {
    const QString path = datDirectory(int(state.range(0)));
    const QString empty = scratch().filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const QString before = QDir::currentPath();
    QDir::setCurrent(empty);
    FileDialog dialog(FileDialogLayout::open(), nullptr);
    dialog.show();
    QApplication::processEvents();
    ListFloor floor;
    pairedRounds(
        state,
        [&] {
            dialog.Dir1()->setPath(path);
            QApplication::processEvents();
            dialog.Dir1()->setPath(empty);  // back out: nearly free, an empty directory
        },
        [&] {
            floor.fill(path);
            floor.list.clear();
        },
        [&] {
            floor.fillTight(path);
            floor.list.clear();
        });
    QDir::setCurrent(before);
}

// 7. frntline check over 10,000 files in one run, against one cat over the same files: both
// read every byte, ours also starts Qt and checks each record.
const QString& manyFiles(QStringList* names) {
    static const QString folder = [] {
        const QString path = scratch().filePath(QStringLiteral("many"));
        QDir().mkpath(path);
        for (int i = 0; i < 10000; ++i) {
            QFile f(QStringLiteral("%1/f%2.dat").arg(path).arg(i, 5, 10, QChar(u'0')));
            f.open(QIODevice::WriteOnly);
            f.write(sampleArea());
        }
        return path;
    }();
    for (int i = 0; i < 10000; ++i) {
        names->append(QStringLiteral("f%1.dat").arg(i, 5, 10, QChar(u'0')));
    }
    return folder;
}

// Runs a program in a folder with its output thrown away; its exit status.
int runIn(const QString& folder, const QByteArray& program, const QStringList& args) {
    std::vector<QByteArray> storage{program};
    for (const QString& a : args) {
        storage.push_back(a.toUtf8());
    }
    std::vector<char*> argv;
    for (QByteArray& a : storage) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const QByteArray where = QFile::encodeName(folder);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        if (::chdir(where.constData()) != 0) {
            ::_exit(126);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void CheckManyFiles(benchmark::State& state) {
    QStringList names;
    const QString folder = manyFiles(&names);
    QStringList checkArgs{QStringLiteral("check"), QStringLiteral("--quiet")};
    checkArgs += names;
    pairedRounds(
        state, [&] { runIn(folder, FRNTLINE, checkArgs); }, [&] { runIn(folder, "cat", names); },
        [&] { runIn(folder, "cat", names); });
}

BENCHMARK(CheckManyFiles)->Arg(10000)->Iterations(1)->UseManualTime();

BENCHMARK(ShowOpenDialog)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime();
BENCHMARK(ChangeIntoDirectory)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime();

BENCHMARK(Decode);
BENCHMARK(CopyFloor);
BENCHMARK(Load);
BENCHMARK(ReadFloor);
BENCHMARK(Save);
BENCHMARK(SaveFloor);
BENCHMARK(LineSwitch);
BENCHMARK(LineSwitchFloor);
BENCHMARK(CreateEditor);
BENCHMARK(CreateEditorFloor);

// Keeps the real time per iteration of every run for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> nanoseconds;
    std::map<std::string, benchmark::UserCounters> counters;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            nanoseconds[run.benchmark_name()] =
                run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
            counters[run.benchmark_name()] = run.counters;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--save-once") == 0) {  // for counting system calls
        return FrontLineFile::save(fullTable(), QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    struct Figure {
        const char *what, *ours, *floor;
        double goal;  // 0: no goal, reported only
    };
    const Figure figures[] = {
        {"decode 12000 bytes / copy 12000 bytes", "Decode", "CopyFloor", 0},
        {"load a file / QFile read of 12000 bytes", "Load", "ReadFloor", 1.5},
        {"save / QSaveFile write+commit of 12000 bytes", "Save", "SaveFloor", 1.2},
        {"line switch, full line / 58 texts + 29 boxes + map fill", "LineSwitch", "LineSwitchFloor",
         1.5},
        {"create and show Form1 / plain window, same children", "CreateEditor", "CreateEditorFloor",
         1.2},
    };
    std::printf("\n%-58s %12s %12s %7s %6s\n", "ratio", "ours (ns)", "floor (ns)", "ratio", "goal");
    for (const Figure& f : figures) {
        const double ours = reporter.nanoseconds[f.ours];
        const double floor = reporter.nanoseconds[f.floor];
        if (ours <= 0 || floor <= 0) {
            continue;  // filtered out
        }
        const double ratio = ours / floor;
        std::printf("%-58s %12.0f %12.0f %7.2f %6s %s\n", f.what, ours, floor, ratio,
                    f.goal > 0 ? QByteArray::number(f.goal, 'f', 1).constData() : "-",
                    f.goal <= 0       ? ""
                    : ratio <= f.goal ? "met"
                                      : "MISSED");
    }

    std::printf("\n%-58s %9s %9s %7s %13s %9s %7s %6s\n", "paired rounds (median of 11)",
                "ours (ms)", "floor", "ratio", "min-max", "ns/file", "/tight", "goal");
    for (const char* name : {"ShowOpenDialog", "ChangeIntoDirectory"}) {
        for (const char* files : {"1000", "10000", "100000"}) {
            const std::string key = std::string(name) + "/" + files + "/iterations:1/manual_time";
            if (!reporter.counters.count(key)) {
                continue;
            }
            auto& c = reporter.counters[key];
            const bool judged = std::strcmp(files, "100000") == 0;
            const double ratio = c["ratio"];
            const double spread = c["ratio_max"] - c["ratio_min"];
            std::printf("%-58s %9.2f %9.2f %7.2f %6.2f-%-6.2f %9.0f %7.2f %6s %s%s\n",
                        (std::string(name) + ", " + files + " files / QDir + QListWidget").c_str(),
                        double(c["ours_ms"]), double(c["floor_ms"]), ratio, double(c["ratio_min"]),
                        double(c["ratio_max"]), double(c["ours_ns_per_file"]),
                        double(c["ratio_tight"]), judged ? "1.5" : "-",
                        !judged        ? ""
                        : ratio <= 1.5 ? "met"
                                       : "MISSED",
                        judged && spread / 2 > 1.5 - ratio && ratio <= 1.5
                            ? " (spread wider than the margin)"
                            : "");
        }
    }
    const std::string check = "CheckManyFiles/10000/iterations:1/manual_time";
    if (reporter.counters.count(check)) {
        auto& c = reporter.counters[check];
        std::printf("%-58s %9.2f %9.2f %7.2f %6.2f-%-6.2f %9.0f %7s %6s %s\n",
                    "frntline check, 10000 files / cat of the same files", double(c["ours_ms"]),
                    double(c["floor_ms"]), double(c["ratio"]), double(c["ratio_min"]),
                    double(c["ratio_max"]), double(c["ours_ns_per_file"]), "-", "10",
                    c["ratio"] <= 10 ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
