#pragma once
// A print surface for layout tests: it records what is drawn and has simple
// fixed metrics, so layouts come out in exact millimetres.
//   - every character is 2 mm wide, 3 mm in a bold font;
//   - every line is 5 mm high, whatever the font;
//   - the printable area is 190 x 277 mm unless a test sets another.
// Failures can be planned per kind of operation.
#include "platform/PrintSurface.h"

#include <QList>
#include <QRectF>

namespace qptest {

class RecordingPrintSurface : public platform::PrintSurface {
public:
    enum class Kind { Text, Picture, Line, Box, NewPage, End, Abort };
    struct Op {
        Kind kind;
        int page = 1;
        QRectF rect;  // text: left, top, widest line, height; line: from (x, y) to (x + w, y + h)
        QString text; // text: the lines; picture: the path
        platform::PrintFont font;
        int dots = 0;
    };

    static constexpr double kCharWidth = 2;
    static constexpr double kBoldCharWidth = 3;
    static constexpr double kLineHeight = 5;

    RecordingPrintSurface(double width = 190, double height = 277)
        : m_width(width)
        , m_height(height)
    {
    }

    void setFont(const platform::PrintFont& font) override { m_font = font; }
    platform::PrintFont font() const override { return m_font; }
    double textWidth(const QString& text) override;
    double textHeight(const QString& text) override;
    double lineHeight() override { return kLineHeight; }
    double pageWidth() const override { return m_width; }
    double pageHeight() const override { return m_height; }
    bool drawText(double left, double top, const QString& text) override;
    bool drawPicture(const QString& path, double left, double top, double width, double height) override;
    bool drawLine(double x1, double y1, double x2, double y2, int dots) override;
    bool drawBox(double left, double top, double right, double bottom, int dots) override;
    bool newPage() override;
    bool end() override;
    void abort() override;
    QString lastError() const override { return m_error; }

    // The next `count` operations of the kind fail (after `after` succeed).
    void failNext(Kind kind, int after = 0, int count = 1);

    const QList<Op>& ops() const { return m_ops; }
    QList<Op> ops(Kind kind) const;
    // Text operations whose text contains `part`.
    QList<Op> textsWith(const QString& part) const;
    int page() const { return m_page; }
    bool ended() const { return m_ended; }
    bool aborted() const { return m_aborted; }
    int measures() const { return m_measures; }

private:
    bool fails(Kind kind);

    double m_width;
    double m_height;
    platform::PrintFont m_font;
    QList<Op> m_ops;
    int m_page = 1;
    bool m_ended = false;
    bool m_aborted = false;
    int m_measures = 0;
    QString m_error;
    struct Plan {
        Kind kind;
        int after;
        int count;
    };
    QList<Plan> m_plans;
};

} // namespace qptest
