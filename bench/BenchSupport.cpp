#include "BenchSupport.h"

QByteArray makeGfmText(int bytes, bool withCode)
{
    QByteArray text;
    text.reserve(bytes + 4096);
    int section = 0;
    while (text.size() < bytes) {
        ++section;
        const QByteArray n = QByteArray::number(section);
        text += "## Section " + n + ": notes on *rendering* and **speed**\n\n";
        text += "Paragraph " + n + " has `inline code`, a [link](https://example.com/" + n
                + "), ~~struck~~ text and \"smart quotes\" -- with dashes... It goes on for a while so that "
                  "paragraphs look like real prose, with words of varying length and punctuation.\n\n";
        text += "- first item with *emphasis*\n- second item\n  - nested item " + n + "\n- [ ] open task\n- [x] done task\n\n";
        text += "1. one\n2. two\n3. three\n\n";
        text += "> A quote in section " + n + ",\n> spread over two lines.\n\n";
        text += "| Name | Value | Note |\n|:-----|------:|:----:|\n| a" + n + " | " + n
                + " | plain |\n| b | **bold** | `code` |\n\n";
        if (withCode)
            text += "```cpp\nint main() {\n    return " + n + ";\n}\n```\n\n";
        text += "---\n\n";
    }
    return text;
}
