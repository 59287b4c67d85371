#!/usr/bin/python3
"""What an on-screen keyboard or speech input does to Vurl's window through the accessibility
bus: put text in the User field with SetTextContents or InsertText, press Enter (the caller's
xdotool), and read the answer from the Computer field.
Also whether the User field has the focus, as the bus reports it to a screen reader.
Usage: atspi-input.py fields | set TEXT | insert OFFSET TEXT | answer | user | focused"""
import sys
import time

import pyatspi


def fields():
    """The User and Computer fields, by the names their labels give them."""
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name.lower() != "vurl":
                continue
            found = pyatspi.findAllDescendants(
                app, lambda a: a.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY))
            user = [a for a in found if a.name.startswith("User")]
            computer = [a for a in found if a.name.startswith("Computer")]
            if user and computer:
                return user[0], computer[0]
        time.sleep(0.1)
    sys.exit("atspi-input: no window of vurl with a User and a Computer field on the bus")


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def main(argv):
    user, computer = fields()
    if argv[0] == "fields":
        print(user.name, "|", computer.name)
    elif argv[0] == "set":
        user.queryEditableText().setTextContents(argv[1])
        print(text_of(user))
    elif argv[0] == "insert":
        user.queryEditableText().insertText(int(argv[1]), argv[2], len(argv[2].encode()))
        print(text_of(user))
    elif argv[0] == "answer":
        print(text_of(computer))
    elif argv[0] == "user":
        print(text_of(user))
    elif argv[0] == "focused":
        print("yes" if user.getState().contains(pyatspi.STATE_FOCUSED) else "no")


if __name__ == "__main__":
    main(sys.argv[1:])
