// Any file opened in the history window, and each listed block shown: the
// table packed from the record, the graph loaded back from the table's texts
// and drawn.
//
// Input: the file's contents. The bytes of the trailing partial record, which
// the window never reads, choose the regional settings, the zoom controls and
// the geometry of a second drawing of the first record straight onto a
// canvas, with box sizes and band positions that the window's own layout
// never reaches. Beyond not crashing:
// - the window's table holds what the shared packing function gives;
// - the main graph's band is finite and as many degrees high as chosen.
#include "Application.h"
#include "BlockTable.h"
#include "Errors.h"
#include "FakeClock.h"
#include "FuzzApplication.h"
#include "FuzzCheck.h"
#include "FuzzRegional.h"
#include "HistoryUnit.h"
#include "LogBlock.h"
#include "LogFile.h"
#include "QPainterCanvas.h"
#include "RegionalSettings.h"
#include "SampleLoading.h"
#include "ScriptedDialogs.h"
#include "TrendGraph.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr int kMaxBlocksShown = 2;
constexpr int kWidgetSizeMax = 16777215;  // the largest size a widget can have
constexpr int kMaxImageSide = 400;

struct Session {
    FakeClock Clock{EncodeDateTime(2026, 12, 16, 9, 0, 0)};
    ScriptedDialogs Dialogs;
    QString Path;
    QMdiArea Area;
    THistoryWindow* Window = nullptr;

    Session()
    {
        Area.resize(1044, 762);
        Area.show();
        Window = new THistoryWindow(&Area, Clock);
        // Laid out once as shown; then hidden, so that filling the table
        // does not schedule repaints of views nobody looks at.
        QApplication::processEvents();
        Area.hide();
    }
};

Session& TheSession()
{
    // The window lives as long as the application, which is never destroyed;
    // the folder of the file goes at exit.
    static QTemporaryDir dir;
    static Session* session = nullptr;
    if (!session) {
        StartOffscreenApplication();
        session = new Session;
        session->Path = dir.filePath("fuzz.hvx");
    }
    return *session;
}

void WriteFile(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
        FuzzFailure("temporary log file written", path);
}

void CheckTableShowsBlock(THistoryWindow& w, const TLogBlock& block, int index)
{
    const BlockTable expected = BlockTableOf(block);
    for (int row = 1; row < kBlockTableRows; ++row)
        for (int col = 1; col < kBlockTableCols; ++col)
            FUZZ_CHECK(w.StringGrid2->Cells(col, row) == expected.Cell(col, row),
                       QString("block %1, cell (%2, %3): '%4' vs '%5'")
                           .arg(index).arg(col).arg(row)
                           .arg(w.StringGrid2->Cells(col, row), expected.Cell(col, row)));
}

// The window as the user drives it: open the file, pick blocks in turn.
void ShowInWindow(Session& s, FuzzedDataProvider& knobs, int records)
{
    THistoryWindow& w = *s.Window;
    // The zoom controls, clicked only when they change, as a user does.
    const bool zoomWindow = knobs.ConsumeBool();
    if (w.CheckBox1->isChecked() != zoomWindow) {
        w.CheckBox1->setChecked(zoomWindow);
        w.CheckBox1Click();
    }
    const int degrees = knobs.ConsumeIntegralInRange(0, 2);
    QRadioButton* band = degrees == 0 ? w.RadioButton1 : degrees == 1 ? w.RadioButton2 : w.RadioButton3;
    if (!band->isChecked()) {
        band->setChecked(true);
        w.RadioButton1Click();
    }

    s.Dialogs.Files.push_back(s.Path);
    RunHandler([&] { w.OpenPreviousLogFile1Click(); });
    FlushErrorReports();
    FUZZ_CHECK(w.ListBox1->count() == records,
               QString("%1 entries, %2 records").arg(w.ListBox1->count()).arg(records));
    for (int k = 0; k < std::min(records, kMaxBlocksShown); ++k) {
        w.ListBox1->SetItemIndex(k);
        w.ListBox1Click();
        // Every record is shown as stored, whatever its times look like.
        CheckTableShowsBlock(w, ReadLogBlock(s.Path, k), k);
    }
    s.Dialogs.Messages.clear();
    s.Dialogs.FileDialogs.clear();
}

void CheckDrawing(const TrendGraphInput& in, const TrendGraphResult& r)
{
    FUZZ_CHECK(r.Band.has_value() == in.IsMain, "band only for the main graph");
    if (r.Band) {
        const double high = r.Band->BandHigh;
        FUZZ_CHECK(std::isfinite(high) &&
                       std::fabs(high - r.Band->BandLow - in.BandDegrees) <=
                           1e-9 * std::max(1.0, std::fabs(high)),
                   QString("band %1 to %2").arg(r.Band->BandLow).arg(high));
    }
}

// The renderer over the table of one record, as both data windows call it,
// for any box size and band position.
void DrawDirectly(const TLogBlock& block, FuzzedDataProvider& knobs)
{
    PlotSamples samples;
    const BlockTable table = BlockTableOf(block);
    const int phase = LoadGridSamples(samples, table.Reader(), GridRowOrder::NewestFirst, 2026);
    FUZZ_CHECK(phase == 0, "newest-first tables draw at phase 0");

    static constexpr QImage::Format kFormats[] = {QImage::Format_RGB32,
                                                  QImage::Format_ARGB32_Premultiplied,
                                                  QImage::Format_RGB16};
    QImage image(knobs.ConsumeIntegralInRange(1, kMaxImageSide),
                 knobs.ConsumeIntegralInRange(1, kMaxImageSide),
                 kFormats[knobs.ConsumeIntegralInRange<std::size_t>(0, std::size(kFormats) - 1)]);
    image.fill(Qt::white);

    TrendGraphInput in;
    in.Samples = &samples;
    in.Width = knobs.ConsumeBool() ? image.width() : knobs.ConsumeIntegralInRange(0, kWidgetSizeMax);
    in.Height = knobs.ConsumeBool() ? image.height() : knobs.ConsumeIntegralInRange(0, kWidgetSizeMax);
    in.GridPhase = knobs.ConsumeIntegralInRange(0, 20);
    in.BandTop = knobs.ConsumeIntegralInRange(-kWidgetSizeMax, kWidgetSizeMax);
    in.BandDegrees = BandDegreesFor(knobs.ConsumeBool(), knobs.ConsumeBool(), knobs.ConsumeBool());
    in.ZoomWindowVisible = knobs.ConsumeBool();
    {
        QPainterCanvas canvas(image);
        in.IsMain = true;
        const TrendGraphResult main = DrawTrendGraph(canvas, in);
        CheckDrawing(in, main);
        // The zoom graph takes the band that the main graph computed.
        in.IsMain = false;
        in.BandHigh = main.Band->BandHigh;
        in.BandLow = main.Band->BandLow;
        CheckDrawing(in, DrawTrendGraph(canvas, in));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheSession();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Session& s = TheSession();
    const auto records = static_cast<int>(static_cast<qint64>(size) / kLogRecordSize);
    const std::size_t tail = static_cast<std::size_t>(records) * kLogRecordSize;
    FuzzedDataProvider knobs(data + tail, size - tail);
    SetRegional(RegionalFromByte(knobs.ConsumeIntegral<std::uint8_t>()));

    WriteFile(s.Path, data, size);
    ShowInWindow(s, knobs, records);

    auto record = std::make_unique<char[]>(kLogRecordSize);
    std::memcpy(record.get(), data, std::min<std::size_t>(size, kLogRecordSize));
    DrawDirectly(DeserializeLogBlock(record.get()), knobs);
    return 0;
}
