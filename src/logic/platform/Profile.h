#pragma once
// Sectioned settings files ("[section]" lines and "key=value" lines), read and
// written one key at a time with the rules of the Windows profile functions.
// Files are Windows-1252; lines end at CR LF, a lone CR or a lone LF.
//
// Reading:
//   - section and key names match without regard to case (ASCII and Latin-1
//     letters); blanks and tabs around a section name inside the brackets,
//     around a key and around a value are not part of them;
//   - the first matching section line and, inside it, the first matching key
//     win; a later section of the same name is never searched;
//   - a value written between a matching pair of double or single quotes
//     ("text" or 'text') comes back without them;
//   - lines that are neither a section line nor hold "=" are passed over.
// Writing:
//   - replaces the value of the first matching key of the first matching
//     section, keeping the key's spelling and every other line byte for byte;
//   - a missing key becomes the last entry of its section (before the blank
//     lines that end it); a missing section is appended at the end of the file
//     with the key; a missing file is created (its folder must exist);
//   - CR and LF are removed from section, key and value, so that a value can
//     never break the file;
//   - the file is replaced atomically (temporary file and rename), and when
//     the existing file cannot be read it is not rewritten at all.
#include <QList>
#include <QString>

#include <QStringView>

#include <vector>

namespace platform {

// Longest value a profile read gives back; longer values are cut.
constexpr int kProfileValueMax = 127;

enum class ProfileStatus {
    Ok,          // read: the key was found; write: the file was written
    NotFound,    // read only: no file, section or key (the default came back)
    ReadFailed,  // the file exists but could not be read
    WriteFailed, // the new file could not be written
};

struct ProfileResult {
    ProfileStatus status = ProfileStatus::Ok;
    QString value;     // read: the value (or the default), at most kProfileValueMax characters
    int errorCode = 0; // errno of the failure, 0 when none
    QString errorText; // readable description of the failure
};

// Reads one key. The value (or, when the file, section or key is absent, the
// default) is cut to kProfileValueMax characters. A file that cannot be read
// gives the default with status ReadFailed.
ProfileResult readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& path);

// Times the lines of a settings file were walked to find a section or a key
// since the program started (every read or write of one key walks them once;
// a ProfileText walks them once for all its reads). Tests compare it before
// and after a reader to see that a long file is not walked per key.
qint64 profileSectionWalks();

// A settings file read once, for a reader that asks for many keys of it: each
// read gives what readProfileString would give for the file as it was when
// it was read. The file is walked once, into a hash table of each section's
// first entries, so that a read costs no walk (and value() no allocation).
// A file of 4 GB or more is not read (ReadFailed, EFBIG).
class ProfileText {
public:
    explicit ProfileText(const QString& path);
    ~ProfileText();
    ProfileText(const ProfileText&) = delete;
    ProfileText& operator=(const ProfileText&) = delete;

    ProfileResult read(const QString& section, const QString& key, const QString& defaultValue) const;

    // For a reader of many keys of one section: a cursor stands in the first
    // section of a name (in none when there is no such section or the file
    // was not read) and remembers where its last key was found, so that keys
    // asked for in the order the file holds them need no hash lookup.
    struct Cursor {
        qsizetype section = -1;
        qsizetype next = 0; // where the line after the last key found begins
    };
    Cursor section(QStringView name) const;
    // A key's value in the cursor's section as read() gives it (without
    // quotes, cut), as a view into the text that lives as long as this
    // object. False when the key is absent.
    bool value(Cursor& at, QStringView key, QStringView& value) const;

private:
    struct Slot;
    struct Section;
    qsizetype find(QStringView name) const;
    QStringView lineAt(qsizetype begin, qsizetype& next) const;

    ProfileStatus m_status = ProfileStatus::NotFound; // Ok when the text was read
    int m_errorCode = 0;
    QString m_errorText;
    QString m_text;
    std::vector<Section> m_sections;
};

// Writes one key (see the rules above). Status Ok, ReadFailed (the existing
// file could not be read: nothing was written) or WriteFailed.
ProfileResult writeProfileString(const QString& section, const QString& key, const QString& value,
                                 const QString& path);

} // namespace platform
