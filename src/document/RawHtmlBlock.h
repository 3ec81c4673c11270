#pragma once

#include <QString>
#include <QStringView>

// The raw HTML blocks that blank lines do not end: the parser reads one on,
// over any number of lines, until a line holds its end ("</pre>", "-->" …),
// and to the end of the text when none does. An answer, dictation or a
// block map's parse has to know where one stops.
namespace RawHtmlBlock {

enum class Kind {
    none,
    // <script>, <pre> or <style>: a line holding any one of their end tags
    // ends it.
    element,
    // <!-- … -->
    comment,
    // <? … ?>
    instruction,
    // <!X … > (an upper-case letter after "<!": <!DOCTYPE …)
    declaration,
    // <![CDATA[ … ]]>
    cdata,
};

// The kind of block that `text`, a line from its first character past at
// most three spaces, opens. `loosely` also takes what might open one under
// a looser reading (any letter after "<!", anything after "<pre"), for a
// reader that must miss none of them.
Kind openedBy(QStringView text, bool loosely = false);
// Whether `line` holds the end of a block of `kind`.
bool endsOn(Kind kind, QStringView line);
// What ends the block `text` opens (as above), on a line of its own.
QString endOf(Kind kind, QStringView text);

} // namespace RawHtmlBlock
