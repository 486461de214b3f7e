/*
 * Draws the protocol onto A4 PDF pages through a PageWriter whose running vertical position y
 * every Line, Table and Paragraph advances. Draw puts the title block, the requirements table and
 * the signature lines on the first page, then gives each step a detailed block on the following
 * pages. Every page change goes through NewPage, which writes the footer of the page being left
 * and sets y back to the top margin; Draw writes the last page's footer itself.
 */
#include "QualifyPage.h"

#include "Errors.h"
#include "PageStyle.h"
#include "ReportFiles.h"

#include <QPageSize>
#include <QPdfWriter>

using namespace ReportStyle;

namespace {

const QColor kFailed(170, 20, 20);

QString VerdictCell(const QualifyStep& s)
{
    switch (s.verdict) {
    case StepVerdict::Pass: return "PASS";
    case StepVerdict::Fail: return "FAIL";
    case StepVerdict::Notice: return "NOTICE";
    case StepVerdict::NotApplicable: return "N/A";
    case StepVerdict::NotRun: return "NOT RUN";
    }
    // A value outside the five named verdicts prints as FAIL, as VerdictWord also does.
    return "FAIL";
}

class ProtocolPages {
public:
    ProtocolPages(QPdfWriter& writer, QPainter& painter, const QualifyProtocol& p)
        : writer_(writer), painter_(painter), p_(p), w_(painter, kPdfDpi / 72.0, writer.width())
    {
        // Content starts at the top margin; Pt turns points into the writer's device units through
        // the scale passed above.
        w_.y = w_.Pt(kMargin);
    }

    void Draw()
    {
        TitleBlock();
        Summary();
        Signatures();
        // The detailed steps always begin on a fresh page, after the signature lines.
        NewPage();
        w_.Line("Steps in detail", Font(13, true), kHeading, 6);
        for (const QualifyStep& s : p_.steps)
            Detail(s);
        Footer();
    }

private:
    // Content must end kMargin plus 14 points above the lower edge, which leaves that strip free
    // for the footer.
    double Bottom() const { return writer_.height() - w_.Pt(kMargin + 14); }

    void NewPage()
    {
        Footer();
        writer_.newPage();
        ++page_;
        w_.y = w_.Pt(kMargin);
    }

    void Footer()
    {
        // The footer is drawn 8 points below where the bottom margin begins, and y is then
        // restored, so writing it never moves the content flow.
        const double y = w_.y;
        w_.y = writer_.height() - w_.Pt(kMargin) + w_.Pt(8);
        w_.Line(QString("Made %1 by hvx qualify on %2.  Page %3.")
                    .arg(p_.started.toString("yyyy-MM-dd HH:mm t"), p_.hostName)
                    .arg(page_),
                Font(7), kQuiet);
        w_.y = y;
    }

    void TitleBlock()
    {
        w_.Line("Installation and operational qualification", Font(18, true), kHeading, 2);
        painter_.fillRect(QRectF(w_.Left(), w_.y, w_.TextWidth(), w_.Pt(1.5)), kHeading);
        w_.y += w_.Pt(8);
        const QString outcome = p_.Outcome();
        // Any outcome other than "pass" is drawn in the failure colour.
        w_.Line(QString("Result: %1").arg(outcome == "pass"         ? "every step passed"
                                          : outcome == "incomplete" ? "INCOMPLETE: steps were left out"
                                                                    : "FAILED: see the steps marked FAIL"),
                Font(12, true), outcome == "pass" ? QColor(Qt::black) : kFailed, 6);
        const std::vector<QStringList> rows = {
            {"Qualified", p_.target},
            {"Version", p_.version},
            {"Machine", p_.hostName + ", " + p_.system},
            {"Date", p_.started.toString("yyyy-MM-dd HH:mm:ss t") + QString(", %1 s").arg(p_.seconds)},
            {"Run by", p_.user + " (login from the kernel)"},
            {"Clock", p_.clock},
            {"Scratch folder", p_.scratch},
        };
        w_.Table(rows, {0, 95}, Font(8.5), false);
        w_.y += w_.Pt(12);
    }

    void Summary()
    {
        w_.Line("Requirements", Font(11, true), kHeading, 3);
        std::vector<QStringList> rows{{"No.", "Requirement", "Result", "Observed"}};
        for (const QualifyStep& s : p_.steps)
            rows.push_back({s.id, s.title, VerdictCell(s), s.observed});
        // The header row is passed as the first row, and the final true argument marks it as a
        // header.
        w_.Table(rows, {0, 30, 250, 300}, Font(7.5), true);
        w_.Line("Each step's procedure, expectation and observation in full on the following pages.", Font(7.5), kQuiet, 4);
        // Why a step failed, in full, below the table.
        for (const QualifyStep& s : p_.steps)
            if (s.verdict == StepVerdict::Fail)
                w_.Paragraph(QString("%1 FAILED: %2").arg(s.id, s.observed), Font(7.5), kFailed, 3);
        w_.y += w_.Pt(8);
    }

    void Signatures()
    {
        // Room for two signature blocks of 62 points each. If the summary already reaches into
        // that space, the block moves to a new page; either way it is pinned to the bottom of the
        // page.
        const double height = w_.Pt(2 * 62);
        if (w_.y > Bottom() - height)
            NewPage();
        w_.y = Bottom() - height;
        for (const QString& heading : {QString("Performed by"), QString("Reviewed by")}) {
            w_.Line(heading, Font(11, true), kHeading, 22);
            const double lineY = w_.y;
            const QString captions[] = {"Name", "Signature", "Date"};
            const double gap = w_.Pt(18);
            // Three equal fields separated by two 18-point gaps; for example, a 500-point text
            // width gives each line (500 − 36) / 3 ≈ 154.7 points.
            const double each = (w_.TextWidth() - 2 * gap) / 3;
            painter_.setFont(Font(8));
            for (int i = 0; i < 3; ++i) {
                const double x = w_.Left() + i * (each + gap);
                painter_.setPen(QPen(Qt::black, 0.6 * w_.Pt(1)));
                painter_.drawLine(QPointF(x, lineY), QPointF(x + each, lineY));
                painter_.setPen(kQuiet);
                painter_.drawText(QPointF(x, lineY + w_.Pt(11)), captions[i]);
            }
            w_.y = lineY + w_.Pt(22);
        }
    }

    void Detail(const QualifyStep& s)
    {
        const QString parts[] = {"Procedure: " + s.procedure, "Expected: " + s.expected, "Observed: " + s.observed};
        // The height is estimated before drawing: 20 points for the heading and spacing, plus each
        // paragraph's wrapped height and 2 points. A step that would cross Bottom starts a new
        // page, so it stays on one page unless it is taller than a page.
        double height = w_.Pt(20);
        for (const QString& part : parts)
            height += w_.ParagraphHeight(part, Font(8.5), 12) + w_.Pt(2);
        if (w_.y + height > Bottom())
            NewPage();
        w_.Line(QString("%1  %2  —  %3").arg(s.id, s.title, VerdictCell(s)), Font(10, true),
                s.verdict == StepVerdict::Fail ? kFailed : kHeading, 2);
        for (const QString& part : parts)
            w_.Paragraph(part, Font(8.5), Qt::black, 2, 12);
        w_.y += w_.Pt(6);
    }

    QPdfWriter& writer_;
    QPainter& painter_;
    const QualifyProtocol& p_;
    PageWriter w_;
    int page_ = 1;
};

}  // namespace

// The drawing area is filled white before the protocol is drawn onto it.
void WriteQualifyPdf(const QString& path, const QualifyProtocol& protocol)
{
    WriteA4Pdf(path, "Installation and operational qualification", "hvx qualify",
               [&](QPdfWriter& writer, QPainter& painter) {
                   painter.fillRect(QRectF(0, 0, writer.width(), writer.height()), Qt::white);
                   ProtocolPages(writer, painter, protocol).Draw();
               });
}
