#pragma once

#include <QString>

// Every message box of the console goes through here, so a test can answer
// them and check what was asked.
class Prompt
{
public:
    virtual ~Prompt() = default;

    // A message with an OK button.
    virtual void information(const QString &caption, const QString &text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool question(const QString &caption, const QString &text) = 0;
};

// Qt's message boxes.
class DialogPrompt : public Prompt
{
public:
    void information(const QString &caption, const QString &text) override;
    bool question(const QString &caption, const QString &text) override;
};
