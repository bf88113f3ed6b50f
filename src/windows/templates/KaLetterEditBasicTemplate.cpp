/*
 * Runs a modal editor for a template's colours, fonts and pictures, with a live preview. The
 * controls are built and wired first, then the loading steps fill them; from then on the user's
 * edits change a control, the matching preview field and the DesignChanged flag. currentDesign
 * collects the controls into a TemplateDesign for saving, and applyDesign spreads a loaded one
 * back over them. Pictures travel beside the design as paths in PicPath. The dialogs that ask for
 * a name answer through the shared DialogStringSlot, which is emptied before they open and again
 * once the answer has been used.
 */
#include "templates/KaLetterEditBasicTemplate.h"

#include "frame/Colors.h"
#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/Paths.h"
#include "frame/TextBasics.h"
#include "frame/TextStyles.h"
#include "platform/FileSystem.h"
#include "platform/LineBreaks.h"
#include "platform/Modal.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/Twips.h"
#include "templates/ClickLabel.h"
#include "templates/DraftLoading.h"
#include "templates/DraftStore.h"
#include "templates/KaTemplateNameDialogs.h"
#include "templates/KaTemplateRemovers.h"
#include "templates/PreviewLayout.h"
#include "templates/TemplateBuilder.h"
#include "templates/TemplatePreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace {

QString cap(const QString& key)
{
    return LangText(QStringLiteral("Cap"), key);
}

// A picture file as the preview shows it; a null image for anything Qt cannot
// read within its allocation limit.
QImage loadPicture(const QString& path)
{
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    return reader.read();
}

// Maps a font part to its colour slot. Parts 0 to 3 are caption, preamble, body text and picture
// text, the same order that chkBold, cmbFS, sampleFont and sampleColor use, so a change of order
// here has to be made there too.
const int kSampleSlot[4] = {SlotCaption, SlotPreamble, SlotBodyText, SlotPictureText};

} // namespace

// The editor's built-in pictures live in the library's resources.
static void initTemplateArtwork()
{
    static bool done = false;
    if (!done) {
        // Resources linked in from a static library are not registered by themselves, so this has
        // to run before the first ":/templates/" path is read. The macro declares a function that
        // must be found at global scope, which is why this helper stands outside the unnamed
        // namespace.
        Q_INIT_RESOURCE(templates_art);
        done = true;
    }
}

KaLetterEditBasicTemplate::KaLetterEditBasicTemplate(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("KaLetterEditBasicTemplate"));
    setModal(true);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    initTemplateArtwork();
    m_exampleHeader = QImage(QStringLiteral(":/templates/example-header.png"));
    buildControls();
    connectHandlers();

    // Loading, in its order.
    setFixedSize(platform::px(10860), platform::px(8835));
    CenterForm(this);
    SetFormIcon(this);
    // While this is 1, mark() leaves DesignChanged alone, so filling the controls does not count
    // as a change by the user.
    FormLoading = 1;
    MakeClickBorder();
    scrV->hide();
    picPrinter->setFixedSize(platform::px(5440), platform::px(780));
    picBgr->header = m_exampleHeader;
    // The textChanged handler is already connected, so this line lays out the preview once by
    // itself, with the example header set just above. The width is a starting value that
    // applyDesign replaces with the draft's own.
    txtAImgWidth->setText(QStringLiteral("300"));
    ResizeLetter();
    CheckPrinterInclude();
    LoadLang();
    // Has to come before OpenDefaultTemplate: applyDesign picks each size by its text in the lists
    // filled here. LoadLang comes earlier still, because it sets the bare window title, to which
    // opening the draft then adds the draft's name.
    LoadFontDefValues();
    OpenDefaultTemplate();
    FormLoading = 0;
}

// Creates the controls at fixed pixel positions relative to their parents. The lambdas make one
// kind of control each and store it in the member arrays, so this must be finished before
// connectHandlers or LoadLang walks over those arrays.
void KaLetterEditBasicTemplate::buildControls()
{
    auto named = [](QWidget* w, const QString& name, const QRect& at) {
        w->setObjectName(name);
        w->setGeometry(at);
    };
    // Gives array members names such as "cmdPic(1)" for base "cmdPic" and index 1.
    auto indexed
        = [](const char* base, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(i); };
    auto label = [&](QWidget* parent, const QString& name, const QRect& at) {
        auto* l = new QLabel(parent);
        named(l, name, at);
        return l;
    };
    auto button = [&](QWidget* parent, const QString& name, const QRect& at) {
        auto* b = new QPushButton(parent);
        named(b, name, at);
        // Push buttons inside a QDialog are auto-default, so without this Enter in the width box
        // would press one of them.
        b->setAutoDefault(false);
        return b;
    };
    auto check = [&](QWidget* parent, const QString& name, const QRect& at) {
        auto* c = new QCheckBox(parent);
        named(c, name, at);
        return c;
    };
    // One colour slot gets two clickable labels, the square and its caption; connectHandlers sends
    // both to chooseColor with the same slot.
    auto swatch = [&](QWidget* parent, int slot, const QRect& at, const QRect& captionAt) {
        lblColor[slot] = new ClickLabel(parent);
        named(lblColor[slot], indexed("lblColor", slot), at);
        lblColor[slot]->setFrameShape(QFrame::Box);
        // setColor shows the colour through the palette's Window role, which the label paints only
        // when it fills its background.
        lblColor[slot]->setAutoFillBackground(true);
        lblColor[slot]->setCursor(Qt::PointingHandCursor);
        lblC[slot] = new ClickLabel(parent);
        named(lblC[slot], indexed("lblC", slot), captionAt);
    };
    auto help = [&](QWidget* parent, int i, const QRect& at) {
        lblHelp[i] = label(parent, indexed("lblHelp", i), at);
        lblHelp[i]->setWordWrap(true);
        lblHelp[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont f = lblHelp[i]->font();
        f.setPointSize(7);
        lblHelp[i]->setFont(f);
    };
    // part numbers the font controls and the swatch, while rowLabel numbers the text in front of
    // the row. They differ for the picture row, which is part 3 but uses label 4, because label 3
    // belongs to the text frame's row.
    auto fontRow = [&](QWidget* parent, int part, int y, int rowLabel) {
        lblPicWidth[rowLabel] = label(parent, indexed("lblPicWidth", rowLabel), QRect(6, y + 2, 68, 16));
        swatch(parent, kSampleSlot[part], QRect(74, y + 2, 16, 16), QRect(94, y + 2, 36, 16));
        chkBold[part] = check(parent, indexed("chkBold", part), QRect(130, y, 50, 20));
        chkItalic[part] = check(parent, indexed("chkItalic", part), QRect(181, y, 56, 20));
        lblCaption[part] = label(parent, indexed("lblCaption", part), QRect(238, y + 2, 28, 16));
        cmbFS[part] = new QComboBox(parent);
        named(cmbFS[part], indexed("cmbFS", part), QRect(266, y, 56, 20));
    };
    // The index decides which title LoadLang gives the frame, so it stays with the frame whatever
    // the order of creation; frame 4 is made before frame 3 below.
    auto group = [&](QWidget* parent, int i, const QRect& at) {
        frameA[i] = new QGroupBox(parent);
        named(frameA[i], indexed("frameA", i), at);
        return frameA[i];
    };

    // The preview.
    picLetterBgr = new QWidget(this);
    named(picLetterBgr, QStringLiteral("picLetterBgr"), QRect(15, 6, 688, 208));
    picLetterBgr->setAutoFillBackground(true);
    QPalette white = picLetterBgr->palette();
    white.setColor(QPalette::Window, Qt::white);
    picLetterBgr->setPalette(white);
    picBgr = new TemplatePreview(picLetterBgr);
    picBgr->articleImage = QImage(QStringLiteral(":/templates/sample-article.png"));
    picBgr->backgroundImage = QImage(QStringLiteral(":/templates/background-placeholder.png"));
    scrV = new QScrollBar(Qt::Vertical, picLetterBgr);
    named(scrV, QStringLiteral("scrV"), QRect(672, 0, 13, 207));
    // Both steps are in the unit that layoutPreview takes for its scroll position, since
    // ResizeLetter hands over the bar's value unconverted.
    scrV->setSingleStep(15);
    scrV->setPageStep(450);

    // The settings box with five frames.
    Picture1 = new QWidget(this);
    named(Picture1, QStringLiteral("Picture1"), QRect(27, 219, 652, 184));

    QGroupBox* header = group(Picture1, 0, QRect(0, 0, 160, 92));
    cmdPic[0] = button(header, indexed("cmdPic", 0), QRect(8, 18, 70, 22));
    cmdPic[1] = button(header, indexed("cmdPic", 1), QRect(82, 18, 70, 22));
    help(header, 0, QRect(8, 41, 148, 49));

    QGroupBox* page = group(Picture1, 1, QRect(0, 94, 160, 90));
    swatch(page, SlotBorder, QRect(8, 20, 16, 16), QRect(28, 20, 124, 16));
    swatch(page, SlotPage, QRect(8, 40, 16, 16), QRect(28, 40, 124, 16));
    cmdBgrPic[0] = button(page, indexed("cmdBgrPic", 0), QRect(8, 62, 72, 22));
    cmdBgrPic[1] = button(page, indexed("cmdBgrPic", 1), QRect(82, 62, 72, 22));

    QGroupBox* text = group(Picture1, 2, QRect(164, 0, 328, 110));
    // The rows start at 18, 40 and 62; the text frame's controls below them continue the same
    // spacing at 84.
    for (int part = 0; part < 3; ++part)
        fontRow(text, part, 18 + part * 22, part);
    lblPicWidth[3] = label(text, indexed("lblPicWidth", 3), QRect(6, 86, 68, 16));
    swatch(text, SlotTextFrame, QRect(74, 86, 16, 16), QRect(94, 86, 56, 16));
    chkBgr[0] = check(text, indexed("chkBgr", 0), QRect(156, 84, 110, 20));

    QGroupBox* fonts = group(Picture1, 4, QRect(494, 0, 158, 64));
    // Radio buttons with the same parent exclude each other, so the two must stay in one frame;
    // currentDesign relies on this and asks only optF[0].
    optF[0] = new QRadioButton(QStringLiteral("Times, Times N. Roman"), fonts);
    named(optF[0], indexed("optF", 0), QRect(4, 18, 153, 20));
    optF[1] = new QRadioButton(QStringLiteral("Helvetica, Arial"), fonts);
    named(optF[1], indexed("optF", 1), QRect(4, 40, 153, 20));

    QGroupBox* picture = group(Picture1, 3, QRect(164, 114, 488, 70));
    fontRow(picture, 3, 18, 4);
    lblPicWidth[5] = label(picture, indexed("lblPicWidth", 5), QRect(6, 44, 68, 16));
    swatch(picture, SlotPictureFrame, QRect(74, 44, 16, 16), QRect(94, 44, 56, 16));
    chkBgr[1] = check(picture, indexed("chkBgr", 1), QRect(156, 42, 100, 20));
    // "Picture column" ends a word's space before "width:" begins.
    lblPicWidth[6] = label(picture, indexed("lblPicWidth", 6), QRect(258, 44, 88, 16));
    lblPicWidth[6]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblPicWidth[7] = label(picture, indexed("lblPicWidth", 7), QRect(351, 44, 39, 16));
    txtAImgWidth = new QLineEdit(picture);
    named(txtAImgWidth, QStringLiteral("txtAImgWidth"), QRect(390, 42, 40, 20));
    // Together with the digit filter this keeps typed widths between 0 and 999, though the box can
    // also be empty. QLineEdit cuts text set by the program at this length as well, so a longer
    // width from a draft keeps its first three characters.
    txtAImgWidth->setMaxLength(3);
    UseDigitKeyFilter(txtAImgWidth);
    lblPicWidth[8] = label(picture, indexed("lblPicWidth", 8), QRect(434, 44, 50, 16));

    // Below the settings box.
    QGroupBox* links = group(this, 5, QRect(27, 407, 160, 64));
    swatch(links, SlotLink, QRect(8, 20, 16, 16), QRect(28, 20, 124, 16));
    swatch(links, SlotVisitedLink, QRect(8, 42, 16, 16), QRect(28, 42, 124, 16));

    QGroupBox* linkImages = group(this, 7, QRect(27, 475, 160, 110));
    chkImageLink = check(linkImages, QStringLiteral("chkImageLink"), QRect(8, 18, 20, 20));
    // This caption has no lblColor partner. It takes the last text of LoadLang's loop over eleven
    // captions, while the loops over colour slots stop at 10.
    lblC[10] = new ClickLabel(linkImages);
    named(lblC[10], indexed("lblC", 10), QRect(28, 18, 126, 30));
    lblC[10]->setWordWrap(true);
    lblC[10]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    help(linkImages, 4, QRect(8, 52, 148, 54));

    QGroupBox* printer = group(this, 6, QRect(191, 407, 375, 178));
    chkPrinterActive = check(printer, QStringLiteral("chkPrinterActive"), QRect(8, 18, 300, 20));
    picPrinter = label(printer, QStringLiteral("picPrinter"), QRect(6, 40, 363, 52));
    picPrinter->setAutoFillBackground(true);
    QPalette face = picPrinter->palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    picPrinter->setPalette(face);
    imgPrinterPic = new ClickLabel(picPrinter);
    named(imgPrinterPic, QStringLiteral("imgPrinterPic"), QRect(0, 0, 0, 0));
    // The label stretches its pixmap to its own size, so SizePrinterPicture only has to resize the
    // label and can hand over the picture unscaled.
    imgPrinterPic->setScaledContents(true);
    cmdPrinterPic[0] = button(printer, indexed("cmdPrinterPic", 0), QRect(6, 96, 80, 22));
    cmdPrinterPic[1] = button(printer, indexed("cmdPrinterPic", 1), QRect(90, 96, 80, 22));
    lblPrinterPicSize = label(printer, QStringLiteral("lblPrinterPicSize"), QRect(176, 99, 193, 16));
    help(printer, 2, QRect(6, 122, 363, 26));
    help(printer, 3, QRect(6, 148, 363, 26));

    // The hidden holders.
    auto* picture2 = new QWidget(this);
    picture2->setObjectName(QStringLiteral("Picture2"));
    picture2->hide();
    picPOrig = label(picture2, QStringLiteral("picPOrig"), QRect(0, 0, 1, 1));

    // The commands.
    const int x = 570, w = 146, h = 23;
    int y = 407;
    // Each call places a button and moves y down by 25, from 407 to 557 for cmdClose. The order of
    // the calls is therefore the order on screen, and cmdSaveDraft[1] stands above
    // cmdSaveDraft[0].
    auto command = [&](const QString& name) {
        QPushButton* b = button(this, name, QRect(x, y, w, h));
        y += 25;
        return b;
    };
    cmdOpenDraft = command(QStringLiteral("cmdOpenDraft"));
    cmdSaveDraft[1] = command(indexed("cmdSaveDraft", 1));
    cmdSaveDraft[0] = command(indexed("cmdSaveDraft", 0));
    cmdSaveTemplate = command(QStringLiteral("cmdSaveTemplate"));
    cmdDraftRemover = command(QStringLiteral("cmdDraftRemover"));
    cmdTemplateRemover = command(QStringLiteral("cmdTemplateRemover"));
    cmdClose = command(QStringLiteral("cmdClose"));
}

void KaLetterEditBasicTemplate::connectHandlers()
{
    // slot is captured by value, so each connection keeps its own number after the loop has moved
    // on.
    for (int slot = 0; slot < 10; ++slot) {
        connect(lblColor[slot], &ClickLabel::clicked, this, [this, slot] { chooseColor(slot); });
        connect(lblC[slot], &ClickLabel::clicked, this, [this, slot] { chooseColor(slot); });
    }
    // lblC(10) belongs to no colour slot: a click on it does nothing.
    connect(picBgr, &TemplatePreview::elementClicked, this, &KaLetterEditBasicTemplate::previewClicked);
    connect(picBgr, &TemplatePreview::elementDoubleClicked, this,
            &KaLetterEditBasicTemplate::previewDoubleClicked);
    connect(scrV, &QScrollBar::valueChanged, this, &KaLetterEditBasicTemplate::scrolled);

    // QCheckBox sends clicked for the user's clicks but not for setChecked. applyDesign can
    // therefore set these boxes without marking the design as changed, and has to call
    // CheckTransparent itself.
    for (QCheckBox* box : chkBgr) {
        connect(box, &QCheckBox::clicked, this, [this] {
            CheckTransparent();
            mark();
        });
    }
    for (int part = 0; part < 4; ++part) {
        for (QCheckBox* box : {chkBold[part], chkItalic[part]}) {
            connect(box, &QCheckBox::clicked, this, [this] {
                CheckFontValues();
                mark();
            });
        }
        // activated is sent only when the user picks an entry. Code that calls setCurrentIndex has
        // to see to it that CheckFontValues runs afterwards, or the preview keeps the old sizes.
        connect(cmbFS[part], &QComboBox::activated, this, [this] {
            CheckFontValues();
            mark();
        });
    }
    connect(chkPrinterActive, &QCheckBox::clicked, this, [this] {
        CheckPrinterInclude();
        mark();
    });
    // The font family, the link box and the picture width reach the template
    // only through a saved draft: they mark the design as changed too.
    for (QRadioButton* option : optF)
        connect(option, &QRadioButton::clicked, this, &KaLetterEditBasicTemplate::mark);
    connect(chkImageLink, &QCheckBox::clicked, this, &KaLetterEditBasicTemplate::mark);
    // textEdited comes only from the user's typing and marks the change. textChanged below also
    // follows setText, so the preview takes up the width of a loaded draft without marking
    // anything.
    connect(txtAImgWidth, &QLineEdit::textEdited, this, &KaLetterEditBasicTemplate::mark);
    connect(txtAImgWidth, &QLineEdit::textChanged, this, &KaLetterEditBasicTemplate::SetPictureFrame);
    connect(txtAImgWidth, &QLineEdit::editingFinished, this, &KaLetterEditBasicTemplate::SetPictureFrame);

    connect(cmdPic[0], &QPushButton::clicked, this, [this] { importPicture(PictureHeader); });
    connect(cmdPic[1], &QPushButton::clicked, this, [this] { removePicture(PictureHeader); });
    connect(cmdBgrPic[0], &QPushButton::clicked, this, [this] { importPicture(PictureBackground); });
    connect(cmdBgrPic[1], &QPushButton::clicked, this, [this] { removePicture(PictureBackground); });
    connect(cmdPrinterPic[0], &QPushButton::clicked, this, [this] { importPicture(PicturePrinter); });
    connect(cmdPrinterPic[1], &QPushButton::clicked, this, [this] { removePicture(PicturePrinter); });
    connect(imgPrinterPic, &ClickLabel::doubleClicked, this, [this] { importPicture(PicturePrinter); });

    connect(cmdOpenDraft, &QPushButton::clicked, this, &KaLetterEditBasicTemplate::OpenDraft);
    // Index 0 asks for a name and 1 saves under the current one. SaveDraft takes a reference and
    // may alter it, so each click passes a fresh local copy instead of the captured value, which
    // is constant inside the lambda.
    for (qint16 index : {qint16(0), qint16(1)}) {
        connect(cmdSaveDraft[index], &QPushButton::clicked, this, [this, index] {
            qint16 i = index;
            SaveDraft(i);
        });
    }
    connect(cmdSaveTemplate, &QPushButton::clicked, this, &KaLetterEditBasicTemplate::saveAsTemplate);
    connect(cmdDraftRemover, &QPushButton::clicked, this, &KaLetterEditBasicTemplate::draftRemover);
    connect(cmdTemplateRemover, &QPushButton::clicked, this, &KaLetterEditBasicTemplate::templateRemover);
    connect(cmdClose, &QPushButton::clicked, this, &KaLetterEditBasicTemplate::closeCommand);
}

// --- layout

void KaLetterEditBasicTemplate::ResizeLetter()
{
    // The whole layout is computed anew on each call from the header's size, the width box and the
    // scroll position. Header changes, width changes and scrolling can thus share this one method,
    // and none of them has to move single elements.
    const QImage& header = picBgr->header;
    const templates::PreviewLayout layout
        = templates::layoutPreview(platform::twipsOf(header.width()), platform::twipsOf(header.height()),
                                   leadingInt32(txtAImgWidth->text()), scrV->value());
    // setRange and setValue can emit valueChanged, which leads through scrolled back into this
    // method. Blocking the signals keeps it from being entered again before the layout has been
    // applied.
    scrV->blockSignals(true);
    if (layout.scrollVisible) {
        scrV->setRange(0, layout.scrollMaximum);
        scrV->show();
    } else {
        // A hidden bar puts the page back at the top.
        scrV->setValue(0);
        scrV->hide();
    }
    scrV->blockSignals(false);
    picBgr->applyLayout(layout);
}

void KaLetterEditBasicTemplate::SetPictureFrame()
{
    // The geometry comes from one function: the frame follows the width box,
    // everything else stays where ResizeLetter put it.
    ResizeLetter();
}

void KaLetterEditBasicTemplate::scrolled(int)
{
    ResizeLetter();
}

void KaLetterEditBasicTemplate::PaintBgrImage()
{
    // Without an image the flag stays as it is. A caller that may have loaded an unreadable
    // picture has to clear tilesPainted beforehand, as OpenDraft does.
    if (picBgr->backgroundImage.isNull())
        return;
    picBgr->tilesPainted = true;
    picBgr->update();
}

void KaLetterEditBasicTemplate::MakeClickBorder()
{
    // Laid from the page as it is now (when the window loads: 9780 x 2820);
    // later layouts leave them where they are.
    const templates::PreviewLayout& page = picBgr->previewLayout();
    templates::clickStrips(page.pageWidth, page.pageHeight, picBgr->clickBorder);
}

void KaLetterEditBasicTemplate::LoadLang()
{
    setWindowTitle(cap(QStringLiteral("2200")));
    // The index is appended to the code as text, not added to it: "2201" and 3 give "22013", and
    // "2204" and 10 give "220410" in the caption loop below.
    for (int i = 0; i < 4; ++i)
        picBgr->sampleText[i] = cap(QStringLiteral("2201") + QString::number(i));
    for (int i = 0; i < 9; ++i)
        lblPicWidth[i]->setText(cap(QStringLiteral("2202") + QString::number(i)));
    for (int i = 0; i < 8; ++i)
        frameA[i]->setTitle(cap(QStringLiteral("2203") + QString::number(i)));
    for (int i = 0; i < 11; ++i)
        lblC[i]->setText(cap(QStringLiteral("2204") + QString::number(i)));
    for (int i = 0; i < 4; ++i) {
        chkBold[i]->setText(cap(QStringLiteral("2205")));
        chkItalic[i]->setText(cap(QStringLiteral("2206")));
        lblCaption[i]->setText(cap(QStringLiteral("2208")));
    }
    chkBgr[0]->setText(cap(QStringLiteral("2207")));
    chkBgr[1]->setText(chkBgr[0]->text());
    cmdBgrPic[0]->setText(cap(QStringLiteral("2209")));
    cmdBgrPic[1]->setText(cap(QStringLiteral("2210")));
    cmdPic[0]->setText(cap(QStringLiteral("2211")));
    cmdPic[1]->setText(cap(QStringLiteral("2212")));
    cmdPrinterPic[0]->setText(cap(QStringLiteral("2213")));
    cmdPrinterPic[1]->setText(cap(QStringLiteral("2214")));
    cmdOpenDraft->setText(cap(QStringLiteral("2215")));
    cmdSaveDraft[0]->setText(cap(QStringLiteral("2216")));
    cmdSaveDraft[1]->setText(cap(QStringLiteral("22161")));
    cmdDraftRemover->setText(cap(QStringLiteral("22162")));
    cmdSaveTemplate->setText(cap(QStringLiteral("2217")));
    cmdClose->setText(cap(QStringLiteral("2218")));
    chkPrinterActive->setText(cap(QStringLiteral("2220")));
    // buildControls makes no lblHelp[1]. The nullptr only keeps the codes in step with the label
    // indexes, and the loop below has to leave that index out.
    const char* helpCodes[5] = {"1401", nullptr, "1403", "1404", "14041"};
    for (int i : {0, 2, 3, 4}) {
        lblHelp[i]->setText(platform::fromCrLf(LangLong(QLatin1String(helpCodes[i]))));
        // The link help keeps its own yellow.
        if (i != 4)
            SetHelpColor(lblHelp[i]);
        else
            SetHelpTextColor(lblHelp[4], colorFromValue(65535));
    }
    cmdTemplateRemover->setText(QStringLiteral("Template Remover"));
    // A starting text only: SizePrinterPicture replaces it with the wording from the language
    // texts and the measured size once a readable printer picture is loaded.
    lblPrinterPicSize->setText(QStringLiteral("Picture size:"));
}

void KaLetterEditBasicTemplate::LoadFontDefValues()
{
    // CheckFontValues returns at once while this is 1, so nothing reads sizes from half-filled
    // lists. The call after the flag is cleared brings the finished choice into the preview in one
    // go.
    FillingFontLists = 1;
    const char* sections[4] = {"CaptFS", "PreaFS", "TextFS", "ImaTextFS"};
    for (int part = 0; part < 4; ++part) {
        cmbFS[part]->clear();
        for (int key = 0; key < 8; ++key) {
            // Each of the eight places in a list can be set in the settings file, under the part's
            // section and a key from 0 to 7. A missing or empty entry falls back to the size from
            // FontSizeFromIndex, so a list has eight entries in either case.
            QString value
                = ReadIni(QLatin1String(sections[part]), QString::number(key), QString(), SettingsFile);
            if (value.isEmpty())
                value = QString::number(FontSizeFromIndex(qint16(part), key));
            cmbFS[part]->addItem(value);
        }
    }
    chkBold[0]->setChecked(true);
    chkBold[1]->setChecked(true);
    // These are positions in the lists, not point sizes: the fourth entry for caption and
    // preamble, the third for body text and the second for picture text. A draft opened later
    // overrides them where its size is in the list.
    const int presets[4] = {3, 3, 2, 1};
    for (int part = 0; part < 4; ++part)
        cmbFS[part]->setCurrentIndex(presets[part]);
    FillingFontLists = 0;
    CheckFontValues();
}

// --- drafts

void KaLetterEditBasicTemplate::setCaptionToDraft(const QString& suffix)
{
    setWindowTitle(cap(QStringLiteral("2200")) + QStringLiteral(" - ") + suffix);
}

// Saves the design as a draft: Index 0 asks for a name first, other values write under DraftName.
// There is no return value, so callers read the outcome from DesignChanged, which becomes 0 only
// after the draft has been written; a cancelled dialog or a failed write leaves it as it was.
void KaLetterEditBasicTemplate::SaveDraft(qint16& Index)
{
    // The default draft is not to be saved under its own name, however that is capitalised, so it
    // leads to the name dialog even when the caller passed 1.
    if (DraftName.toUpper() == QLatin1String("DEFAULT"))
        Index = 0;
    // Name and title change before the write is tried, so both are kept here to be put back if it
    // fails.
    const QString oldName = DraftName;
    const QString oldCaption = windowTitle();
    if (Index == 0) {
        DialogStringSlot.clear();
        DialogResultSlot = DraftName;
        {
            KaLetterEditBasicTemplDraftSave dialog(this);
            platform::showModal(&dialog);
        }
        DialogResultSlot.clear();
        const QString answer = DialogStringSlot;
        // An empty answer, as left by a dialog closed without a choice, fails the ending test and
        // counts as a cancel. The test is case-sensitive: "letter.drft" is taken and becomes the
        // draft "letter", while "letter.DRFT" is turned down. Up to this point neither the name
        // nor the title has changed, so returning needs no repair.
        if (answer == QLatin1String("Cancel") || !answer.endsWith(QLatin1String(".drft"))
            || !platform::isBareName(answer)) {
            DialogStringSlot.clear();
            return;
        }
        DraftName = StripExtension(answer);
    }
    setCaptionToDraft(DraftName);
    QString saved;
    if (!drafts::writeDraft(currentDesign(), DraftName, PicPath, &saved)) {
        // Nothing was saved: the editor goes on with what it had.
        DraftName = oldName;
        setWindowTitle(oldCaption);
        DialogStringSlot.clear();
        return;
    }
    // closeCommand records this path in the settings as the last saved draft, so it must be set
    // only after a successful write.
    SavedDraftPath = saved;
    // Templates are built from a saved draft, and from here on there is one. OpenDefaultTemplate
    // disables the button again.
    cmdSaveTemplate->setEnabled(true);
    DialogStringSlot.clear();
    DesignChanged = 0;
}

// Puts a loaded design into the controls. Setting them from code sends none of the signals that
// mark a change, so the handlers for transparency and the printer box are called by hand. Two
// things are left to the caller: CheckFontValues for the preview fonts, and painting the tiles,
// because setting the page colour here switches them off.
void KaLetterEditBasicTemplate::applyDesign(const TemplateDesign& d)
{
    for (int slot : {0, 1, 2, 3})
        setColor(slot, d.colors[slot]);
    txtAImgWidth->setText(d.pictureWidth);
    for (int slot : {4, 5, 7, 6})
        setColor(slot, d.colors[slot]);
    chkBgr[0]->setChecked(d.frameTransparent[0] == 1);
    chkBgr[1]->setChecked(d.frameTransparent[1] == 1);
    CheckTransparent();
    chkPrinterActive->setChecked(d.printerActive == 1);
    CheckPrinterInclude();
    setColor(SlotLink, d.colors[SlotLink]);
    setColor(SlotVisitedLink, d.colors[SlotVisitedLink]);
    chkImageLink->setChecked(d.imageLink == 1);
    for (int part = 0; part < 4; ++part) {
        chkBold[part]->setChecked(d.bold[part] == 1);
        chkItalic[part]->setChecked(d.italic[part] == 1);
        // A size that is not in the list gives -1 and leaves the box on its earlier choice,
        // instead of clearing the selection.
        const int index = cmbFS[part]->findText(d.size[part], Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            cmbFS[part]->setCurrentIndex(index);
    }
    // Values other than 1 select the first family, so an unexpected number in a draft still leaves
    // one option checked.
    optF[d.fontFamily == 1 ? 1 : 0]->setChecked(true);
}

void KaLetterEditBasicTemplate::OpenDraft()
{
    DialogStringSlot.clear();
    {
        KaLetterEditBasicTemplDraftOpen dialog(this);
        platform::showModal(&dialog);
    }
    // Copied before the slot is emptied, because mayDropDesign may open the name dialog, which
    // answers through the same slot.
    const QString answer = DialogStringSlot;
    DialogStringSlot.clear();
    if (answer.isEmpty() || answer == QLatin1String("Cancel") || !platform::isBareName(answer))
        return;
    // The question comes after the choice of a draft, so cancelling the open dialog asks nothing.
    // It must also come before DraftName changes: the save it offers has to write the old design
    // under the old name.
    if (!mayDropDesign())
        return;
    DraftName = StripExtension(answer);
    setCaptionToDraft(DraftName);
    cmdSaveTemplate->setEnabled(true);
    const drafts::LoadedDraft loaded = drafts::loadSavedDraft(answer);
    applyDesign(loaded.values.design);
    for (int slot = 0; slot < 3; ++slot)
        PicPath[slot] = loaded.picPaths[slot];

    // Here an empty or unreadable path gives a null image, so the header of the draft edited
    // before does not stay in view. The printer picture below is treated in the same way.
    picBgr->header = loadPicture(PicPath[PictureHeader]);
    picBgr->tilesPainted = false;
    if (!PicPath[PictureBackground].isEmpty()) {
        picBgr->backgroundImage = loadPicture(PicPath[PictureBackground]);
        PaintBgrImage();
    } else {
        picBgr->backgroundImage = QImage();
    }
    m_printerOriginal = loadPicture(PicPath[PicturePrinter]);
    picPOrig->setPixmap(QPixmap::fromImage(m_printerOriginal));
    SizePrinterPicture();

    CheckFontValues();
    SetPictureFrame();
    ResizeLetter();
    picBgr->update();
    // Set last, so that a freshly opened draft starts as unchanged whatever the steps above have
    // set off.
    DesignChanged = 0;
}

void KaLetterEditBasicTemplate::OpenDefaultTemplate()
{
    const drafts::LoadedDraft loaded = drafts::loadDefaultDraft();
    // saveAsTemplate compares with exactly this spelling to recognise the default draft. The title
    // shows the translated wording instead, so the two must not be mixed up.
    DraftName = QStringLiteral("Default");
    setCaptionToDraft(cap(QStringLiteral("2221")));
    cmdSaveTemplate->setEnabled(false);
    applyDesign(loaded.values.design);
    for (int slot = 0; slot < 3; ++slot)
        PicPath[slot] = loaded.picPaths[slot];

    // A slot without a picture leaves the header and the printer picture as
    // they were; a picture that cannot be read shows the example header, no
    // printer picture and no tiles.
    if (!PicPath[PictureHeader].isEmpty()) {
        const QImage header = loadPicture(PicPath[PictureHeader]);
        picBgr->header = header.isNull() ? m_exampleHeader : header;
    }
    if (!PicPath[PictureBackground].isEmpty()) {
        const QImage tile = loadPicture(PicPath[PictureBackground]);
        if (!tile.isNull()) {
            picBgr->backgroundImage = tile;
            PaintBgrImage();
        }
    }
    if (!PicPath[PicturePrinter].isEmpty()) {
        m_printerOriginal = loadPicture(PicPath[PicturePrinter]);
        picPOrig->setPixmap(QPixmap::fromImage(m_printerOriginal));
        SizePrinterPicture();
    }
    CheckFontValues();
    SetPictureFrame();
    // The default draft's header need not be 80 pixels high: stack the
    // preview below it.
    ResizeLetter();
    picBgr->update();
    DesignChanged = 0;
}

// --- settings

void KaLetterEditBasicTemplate::setColor(int slot, qint32 value)
{
    // m_colors is the value that currentDesign saves and the colour dialog starts from; the swatch
    // and the preview only display it. The slot is not checked here and must lie between 0 and 9.
    // The link colours have no field in the preview and end in the default branch.
    m_colors[slot] = value;
    const QColor colour = colorFromValue(value);
    QPalette palette = lblColor[slot]->palette();
    palette.setColor(QPalette::Window, colour);
    lblColor[slot]->setPalette(palette);
    switch (slot) {
    case SlotBorder:
        picBgr->borderColor = colour;
        break;
    case SlotPage:
        // A new page colour paints over the tiles.
        picBgr->pageColor = colour;
        picBgr->tilesPainted = false;
        break;
    case SlotTextFrame:
    case SlotPictureFrame:
        // The difference gives 0 for the text frame and 1 for the picture frame, which holds only
        // while SlotPictureFrame directly follows SlotTextFrame. CheckTransparent counts on the
        // same order.
        picBgr->frameColor[slot - SlotTextFrame] = colour;
        break;
    case SlotCaption:
        picBgr->sampleColor[0] = colour;
        break;
    case SlotPreamble:
        picBgr->sampleColor[1] = colour;
        break;
    case SlotBodyText:
        picBgr->sampleColor[2] = colour;
        break;
    case SlotPictureText:
        picBgr->sampleColor[3] = colour;
        break;
    default:
        break;
    }
    picBgr->update();
}

void KaLetterEditBasicTemplate::chooseColor(int slot)
{
    if (slot < 0 || slot > 9)
        return;
    const qint32 chosen = ShowColorDialog(m_colors[slot]);
    // -1 means that no colour was chosen, so neither the slot nor the changed flag is touched.
    if (chosen == -1)
        return;
    setColor(slot, chosen);
    DesignChanged = 1;
    // Choosing a page colour has just switched the tiles off, so they are turned on again if the
    // design has a background picture. The path is asked and not the image, because the preview
    // goes on holding an image after the picture has been removed.
    if (!PicPath[PictureBackground].isEmpty())
        PaintBgrImage();
}

void KaLetterEditBasicTemplate::CheckTransparent()
{
    for (int k = 0; k < 2; ++k) {
        const bool transparent = chkBgr[k]->isChecked();
        // Only the swatch is hidden. The colour stays in m_colors, is saved with the draft and
        // shows again when the box is cleared.
        lblColor[SlotTextFrame + k]->setVisible(!transparent);
        QPalette palette = lblC[SlotTextFrame + k]->palette();
        palette.setColor(QPalette::WindowText,
                         transparent ? palette.color(QPalette::Disabled, QPalette::WindowText)
                                     : palette.color(QPalette::Active, QPalette::ButtonText));
        lblC[SlotTextFrame + k]->setPalette(palette);
        picBgr->frameTransparent[k] = transparent;
    }
    picBgr->update();
}

void KaLetterEditBasicTemplate::CheckFontValues()
{
    if (FillingFontLists == 1)
        return;
    for (int part = 0; part < 4; ++part) {
        QFont& f = picBgr->sampleFont[part];
        f.setBold(chkBold[part]->isChecked());
        f.setItalic(chkItalic[part]->isChecked());
        // An empty box or a text that gives no positive number leaves the font at its previous
        // size, since Qt does not accept a point size of zero or less.
        const double size = leadingNumber(cmbFS[part]->currentText());
        if (size > 0)
            f.setPointSizeF(size);
    }
    picBgr->update();
}

void KaLetterEditBasicTemplate::CheckPrinterInclude()
{
    const bool on = chkPrinterActive->isChecked();
    // The casts give the braced list a single element type, which the loop needs. imgPrinterPic is
    // not listed because it is a child of picPrinter and disappears with it.
    for (QWidget* w : {static_cast<QWidget*>(lblPrinterPicSize), static_cast<QWidget*>(picPrinter),
                       static_cast<QWidget*>(cmdPrinterPic[0]), static_cast<QWidget*>(cmdPrinterPic[1])})
        w->setVisible(on);
}

void KaLetterEditBasicTemplate::SizePrinterPicture()
{
    imgPrinterPic->clear();
    imgPrinterPic->move(0, 0);
    if (m_printerOriginal.isNull()) {
        imgPrinterPic->resize(0, 0);
        return;
    }
    // fitPrinterPicture works in twips, so the pixel size is converted on the way in and the
    // result is converted back for the label. The text below gives the picture's own pixel size,
    // not the fitted one.
    const QSize shown = templates::fitPrinterPicture(platform::twipsOf(m_printerOriginal.width()),
                                                     platform::twipsOf(m_printerOriginal.height()));
    imgPrinterPic->resize(platform::px(shown.width()), platform::px(shown.height()));
    imgPrinterPic->setPixmap(QPixmap::fromImage(m_printerOriginal));
    lblPrinterPicSize->setText(cap(QStringLiteral("2219")) + QLatin1Char(' ')
                               + QString::number(m_printerOriginal.width()) + QStringLiteral(" x ")
                               + QString::number(m_printerOriginal.height()));
}

void KaLetterEditBasicTemplate::importPicture(int slot)
{
    const bool printer = slot == PicturePrinter;
    const QString pattern = printer ? QStringLiteral("*.bmp;*.jpg;*.gif") : QStringLiteral("*.jpg;*.gif");
    // The three picture slots share one remembered folder. If no files are found in it, for
    // instance because it has been removed, the chooser starts in the program's folder.
    QString start = ReadIni(QStringLiteral("PicPaths"), QStringLiteral("TBgr"), ProgramDir, SettingsFile);
    if (platform::listFiles(start, QStringLiteral("*.*")).isEmpty())
        start = ProgramDir;
    platform::FileRequest request;
    request.mode = platform::FileRequest::Mode::Open;
    // Each picture has its own name, the chooser's title and its filter's name.
    const QString pictureName = LangStr(slot == PictureHeader       ? QStringLiteral("5100")
                                        : slot == PictureBackground ? QStringLiteral("5101")
                                                                    : QStringLiteral("5102"));
    request.title = pictureName;
    request.folder = platform::normalizeSeparators(start);
    request.fileName = pattern;
    // Qt separates the patterns of a filter by spaces inside brackets, so "*.jpg;*.gif" becomes
    // the picture's name followed by "(*.jpg *.gif)".
    QString patterns = pattern;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    request.filters = {pictureName + QStringLiteral(" (") + patterns + QLatin1Char(')')};
    request.filterIndex = 0;
    const QString chosen = platform::prompter().file(request);

    auto refuse = [&](const QString& name) {
        platform::messageBox(LangStr(QStringLiteral("1406")) + QLatin1Char(' ') + name, platform::Buttons::Ok,
                             platform::Icon::None, QString(), QStringLiteral("1406"));
    };
    // A cancelled choice changes nothing and is no failure.
    if (chosen.isEmpty())
        return;
    // The extension of the file's name (not of its folder), and only pictures.
    const QString fileName = GetFileNamePart(chosen);
    // Only the part after the last dot counts: "logo.v2.jpg" gives "jpg". A name without a dot
    // gives -1 and is refused below.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    // The design uses a copy with a fixed stem for each slot, so the user's own file may later be
    // moved or deleted. A second import with the same extension replaces the earlier copy.
    const QString target
        = platform::joinPath(TempTemplateDir, drafts::pictureStem(slot) + QLatin1Char('.') + extension);
    const QImage image = loadPicture(chosen);
    QDir().mkpath(TempTemplateDir);
    // The tests run from left to right and the copy comes last, so a file with a wrong extension
    // or unreadable content cannot overwrite the copy already in use. If the copy fails, PicPath
    // and the preview stay as they were.
    if (dot < 0 || !drafts::isPictureName(GetFileNamePart(target)) || image.isNull()
        || !platform::copyFileReplacing(chosen, target)) {
        refuse(chosen);
        return;
    }
    // Written only after the copy has succeeded, so the folder of a refused file is not
    // remembered.
    WriteIni(QStringLiteral("PicPaths"), QStringLiteral("TBgr"), GetFolderPart(chosen), SettingsFile);
    switch (slot) {
    case PictureHeader:
        picBgr->header = image;
        PicPath[PictureHeader] = target;
        // A header of another size moves what stands below it, so the layout is computed again; a
        // plain repaint would keep the old positions.
        ResizeLetter();
        DesignChanged = 1;
        break;
    case PictureBackground:
        picBgr->backgroundImage = image;
        PicPath[PictureBackground] = target;
        DesignChanged = 1;
        PaintBgrImage();
        break;
    default:
        m_printerOriginal = image;
        picPOrig->setPixmap(QPixmap::fromImage(image));
        PicPath[PicturePrinter] = target;
        SizePrinterPicture();
        DesignChanged = 1;
        break;
    }
}

void KaLetterEditBasicTemplate::removePicture(int slot)
{
    // The emptied path is what takes the picture out of the design, since SaveDraft hands PicPath
    // to writeDraft. The copied file is not deleted here.
    PicPath[slot].clear();
    switch (slot) {
    case PictureHeader:
        picBgr->header = QImage();
        ResizeLetter();
        break;
    case PictureBackground:
        // The holder keeps its picture; only what was painted goes.
        picBgr->tilesPainted = false;
        picBgr->update();
        break;
    default:
        m_printerOriginal = QImage();
        picPOrig->clear();
        imgPrinterPic->clear();
        imgPrinterPic->resize(0, 0);
        break;
    }
    DesignChanged = 1;
}

void KaLetterEditBasicTemplate::mark()
{
    if (FormLoading != 1)
        DesignChanged = 1;
}

void KaLetterEditBasicTemplate::previewClicked(const QString& element)
{
    if (element == QLatin1String("picBgr"))
        chooseColor(SlotPage);
    else if (element.startsWith(QLatin1String("lblClickBorder")))
        chooseColor(SlotBorder);
    else if (element == QLatin1String("lblBgr(0)"))
        chooseColor(SlotTextFrame);
    else if (element == QLatin1String("lblBgr(1)"))
        chooseColor(SlotPictureFrame);
    // These names differ from the ones tested above and from each other, so a click opens at most
    // one colour dialog. For example, "lblTCol(2)" leads to the body text's slot.
    for (int i = 0; i < 4; ++i) {
        if (element == QStringLiteral("lblTCol(%1)").arg(i))
            chooseColor(kSampleSlot[i]);
    }
}

void KaLetterEditBasicTemplate::previewDoubleClicked(const QString& element)
{
    if (element == QLatin1String("imgHeaderPic"))
        importPicture(PictureHeader);
    else if (element == QLatin1String("imgArticleImage"))
        platform::messageBox(LangLong(QStringLiteral("1405")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("1405"));
}

TemplateDesign KaLetterEditBasicTemplate::currentDesign() const
{
    // The picture paths are not part of the result; SaveDraft passes them to writeDraft
    // separately. Check boxes are stored as 1 or 0 because applyDesign treats only 1 as checked.
    TemplateDesign d;
    for (int slot = 0; slot < 10; ++slot)
        d.colors[slot] = m_colors[slot];
    d.frameTransparent[0] = chkBgr[0]->isChecked() ? 1 : 0;
    d.frameTransparent[1] = chkBgr[1]->isChecked() ? 1 : 0;
    d.pictureWidth = txtAImgWidth->text();
    d.printerActive = chkPrinterActive->isChecked() ? 1 : 0;
    d.imageLink = chkImageLink->isChecked() ? 1 : 0;
    for (int part = 0; part < 4; ++part) {
        d.bold[part] = chkBold[part]->isChecked() ? 1 : 0;
        d.italic[part] = chkItalic[part]->isChecked() ? 1 : 0;
        d.size[part] = cmbFS[part]->currentIndex() < 0 ? QString() : cmbFS[part]->currentText();
    }
    d.fontFamily = optF[0]->isChecked() ? 0 : 1;
    return d;
}

// --- commands

void KaLetterEditBasicTemplate::saveAsTemplate()
{
    // The default draft has no file to build a template from, so the user is offered a save under
    // a name. The command ends here even when that save succeeds and has to be started again.
    if (DraftName == QLatin1String("Default")) {
        if (platform::messageBox(LangStr(QStringLiteral("1408")), platform::Buttons::YesNo,
                                 platform::Icon::Question, QStringLiteral("Tarnvik"), QStringLiteral("1408"))
            == platform::Answer::Yes) {
            qint16 index = 0;
            SaveDraft(index);
        }
        return;
    }
    if (DesignChanged == 1) {
        if (platform::messageBox(LangStr(QStringLiteral("1483")), platform::Buttons::YesNo,
                                 platform::Icon::Question, QStringLiteral("Tarnvik"), QStringLiteral("1483"))
            != platform::Answer::Yes)
            return;
        // Saves under the current name without a dialog. SaveDraft reports nothing back, so the
        // flag is tested again afterwards.
        qint16 index = 1;
        SaveDraft(index);
        if (DesignChanged == 1)
            return; // the draft could not be saved: build nothing from an older one
    }
    DialogStringSlot.clear();
    {
        KaLetterEditBasicTemplSave dialog(this);
        platform::showModal(&dialog);
    }
    const QString name = DialogStringSlot;
    DialogStringSlot.clear();
    if (name.isEmpty() || name == QLatin1String("Cancel"))
        return;
    // MakeTemplate receives only names and not the controls' values, so the design on screen must
    // already be in the draft. The save above makes sure of that.
    templates::MakeTemplate(DraftName, name);
    DesignChanged = 0;
}

void KaLetterEditBasicTemplate::draftRemover()
{
    // Only the removal of the draft being edited concerns the editor: the
    // default draft has no file, and a draft removed by others is no news.
    const bool editedHadFile = QFileInfo(drafts::draftFilePath(DraftName)).isFile();
    {
        KaLetterEditBasicTemplDraftRemover dialog(this);
        platform::showModal(&dialog);
    }
    // The file is looked up again after the dialog has closed. Only a file that was there before
    // and is gone now means that the edited draft was removed; otherwise the editor stays as it
    // is.
    if (!editedHadFile || QFileInfo(drafts::draftFilePath(DraftName)).isFile())
        return;
    if (DesignChanged == 1) {
        // The window still holds the removed draft with changes of its own:
        // they go only when the user says so.
        if (platform::messageBox(LangLong(QStringLiteral("5103")), platform::Buttons::YesNo,
                                 platform::Icon::Question, QString(), QStringLiteral("5103"))
            == platform::Answer::Yes) {
            // The old name no longer has a file behind it, so a name is asked for instead of
            // silently writing the removed draft again.
            qint16 index = 0;
            SaveDraft(index);
            // Saved under a new name, or the name dialog was cancelled: either
            // way the work stays in the window.
            return;
        }
    }
    platform::messageBox(LangStr(QStringLiteral("1480")), platform::Buttons::Ok, platform::Icon::None,
                         QString(), QStringLiteral("1480"));
    // Reached when there were no unsaved changes or the user gave them up. The editor returns to
    // the default draft, so that it does not go on under a name whose file is gone.
    OpenDefaultTemplate();
    cmdSaveTemplate->setEnabled(false);
}

void KaLetterEditBasicTemplate::templateRemover()
{
    KaLetterEditBasicTemplRemover dialog(this);
    platform::showModal(&dialog);
}

// Tells the caller whether the design in the window may be replaced or closed. Yes allows it only
// if the save went through, No gives up the changes, and Cancel or closing the box keeps
// everything. Callers have to ask before they change the name, the controls or the temporary
// folder.
bool KaLetterEditBasicTemplate::mayDropDesign()
{
    if (DesignChanged != 1)
        return true;
    switch (platform::messageBox(LangStr(QStringLiteral("5190")), platform::Buttons::YesNoCancel,
                                 platform::Icon::Question, QStringLiteral("Tarnvik"),
                                 QStringLiteral("5190"))) {
    case platform::Answer::Yes: {
        qint16 index = 1;
        SaveDraft(index);
        // Not saved (the name dialog cancelled, a disk error): the work stays.
        return DesignChanged == 0;
    }
    case platform::Answer::No:
        return true;
    default:
        return false;
    }
}

// QDialog sends both Escape and the window's close button here, so these ways out ask about
// unsaved work too. closeCommand ends with accept, which does not pass through here, and so the
// question is not put twice.
void KaLetterEditBasicTemplate::reject()
{
    if (!mayDropDesign())
        return;
    QDialog::reject();
}

void KaLetterEditBasicTemplate::closeCommand()
{
    if (!mayDropDesign())
        return;
    // The path is empty if no draft was saved in this window; the entry from an earlier session
    // then stays.
    if (!SavedDraftPath.isEmpty())
        WriteIni(QStringLiteral("LastSaved"), QStringLiteral("File"), SavedDraftPath, SettingsFile);
    // Must wait until mayDropDesign has returned: a save made there still needs the imported
    // pictures to which PicPath points.
    drafts::EmptyTempDir();
    accept();
}
