#pragma once

#include <QString>

// A count as the AI workspace writes it where room is short (token estimates,
// context sizes, the quick-actions card): the plain integer below 1000, else
// thousands with one decimal ("1.0k", "12.3k").
QString compactCount(qsizetype count);
