#pragma once
// The letter of a page build or a send job, filled by the window that starts
// it (the send window or the preview) just before.
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct LetterObject {
    QString LetterId;
    QStringList ArticleIds; // in the letter's list order; the first is the lead article
    QString TemplateName;
    QString Edition;
    QString PackIndexPath; // <WebUploadDir>/packindex
    QString MailSubject;
    qint64 RecipientCount = 0; // addresses written into batch files
    qint64 ArticleCount() const { return ArticleIds.size(); }
};

extern LetterObject DesignLetter;
