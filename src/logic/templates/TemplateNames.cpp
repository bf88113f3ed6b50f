/*
 * Judges names typed for drafts and templates and returns a verdict together with the name to use.
 * Both checks test for blank input first, then for forbidden names, then for clashes with the
 * listed names, and the first failure decides. The name stays empty for Blank and Forbidden.
 */
#include "templates/TemplateNames.h"

#include "frame/Paths.h"
#include "frame/TextBasics.h"
#include "platform/Codec1252.h"
#include "platform/FileSystem.h"

namespace templates {

bool isAcceptableNewName(const QString& name)
{
    // The name is stored in Windows-1252 files (set.inf, let.in): it must fit.
    return !HasForbiddenFileChars(name) && platform::isBareName(name, platform::NameUse::New)
        && platform::stripNonCp1252(name) == name;
}

NameCheck checkDraftName(const QString& typed, const QStringList& listed, const QString& editing)
{
    NameCheck check;
    if (trimBlanks(typed).isEmpty()) {
        check.verdict = NameVerdict::Blank;
        return check;
    }
    const QString ext = QStringLiteral(".drft");
    // The extension is taken off and put back, so "plan" and "plan.drft" both end as "plan.drft".
    const QString stem = typed.endsWith(ext) ? typed.left(typed.size() - ext.size()) : typed;
    if (HasForbiddenFileChars(typed) || !isAcceptableNewName(stem)) {
        check.verdict = NameVerdict::Forbidden;
        return check;
    }
    check.name = stem + ext;
    // Any letter case counts, so typing "default" is caught here.
    if (check.name.compare(QStringLiteral("DEFAULT.DRFT"), Qt::CaseInsensitive) == 0) {
        check.verdict = NameVerdict::DefaultName;
        return check;
    }
    // Saving a draft under its own name needs no question, although that name is in the list.
    if (check.name != editing + ext && listed.contains(check.name))
        check.verdict = NameVerdict::AskOverwrite;
    return check;
}

NameCheck checkTemplateName(const QString& typed, const QStringList& listed)
{
    NameCheck check;
    if (trimBlanks(typed).isEmpty()) {
        check.verdict = NameVerdict::Blank;
        return check;
    }
    if (!isAcceptableNewName(typed)) {
        check.verdict = NameVerdict::Forbidden;
        return check;
    }
    check.name = typed;
    if (listed.contains(typed))
        check.verdict = NameVerdict::AskOverwrite;
    return check;
}

} // namespace templates
