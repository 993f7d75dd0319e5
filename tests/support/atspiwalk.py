#!/usr/bin/python3
"""Walks a running program's accessibility tree as a screen reader sees it (AT-SPI).

Prints one line per finding, tab-separated:
  UNNAMED  role  path     a visible control a screen reader would announce without a name
  ROW      text           the cells of the table row whose first cell is --row, as spoken
  NODE     text           the first list item whose name starts with "--node,"
  WINDOWS  names          the program's top-level windows (when --window is not found)
Exit status: 0 walked, 3 program not found, 4 window not found.
"""

import argparse
import sys
import time

import pyatspi

# What a screen reader lands on and announces by name.
CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE,
    pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM,
    pyatspi.ROLE_MENU, pyatspi.ROLE_LINK, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_COLUMN_HEADER,
    pyatspi.ROLE_TABLE_COLUMN_HEADER,
}
TABLES = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE}
# Checked one by one up to this many; the rest of a long list is alike.
MAX_ITEMS = 40


def shown(acc):
    state = acc.getState()
    return state.contains(pyatspi.STATE_SHOWING) and state.contains(pyatspi.STATE_VISIBLE)


def named(acc):
    if acc.name and acc.name.strip():
        return True
    # A field named by its label: the screen reader reads the label.
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                target = relation.getTarget(i)
                if target is not None and target.name and target.name.strip():
                    return True
    return False


def find_program(pid, timeout):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


class Walker:
    def __init__(self):
        self.unnamed = []
        self.tables = []
        self.items = []

    def walk(self, acc, path):
        try:
            if not shown(acc):
                return
            role = acc.getRole()
            here = path + '/' + acc.getRoleName() + (':' + acc.name[:24] if acc.name else '')
        except Exception:
            return  # gone while walked
        if role in CONTROLS and not named(acc):
            self.unnamed.append((acc.getRoleName(), here))
        if role == pyatspi.ROLE_LIST_ITEM:
            self.items.append(acc.name)
        if role in TABLES:
            self.tables.append(acc)
            self.walk_headers(acc, here)
            return
        count = acc.childCount
        limit = MAX_ITEMS if role in (pyatspi.ROLE_LIST, pyatspi.ROLE_TREE) else count
        for i in range(min(count, limit)):
            child = acc.getChildAtIndex(i)
            if child is not None:
                self.walk(child, here)

    def walk_headers(self, table, path):
        # The header cells come first among a table's children; the cells may be blank.
        for i in range(min(table.childCount, 64)):
            cell = table.getChildAtIndex(i)
            if cell is None:
                continue
            role = cell.getRole()
            if role in (pyatspi.ROLE_COLUMN_HEADER, pyatspi.ROLE_TABLE_COLUMN_HEADER):
                if shown(cell) and not named(cell):
                    self.unnamed.append((cell.getRoleName(), path + '/' + cell.getRoleName()))
            elif role in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TABLE_ROW_HEADER):
                break

    def spoken_row(self, first):
        for table in self.tables:
            t = table.queryTable()
            for r in range(t.nRows):
                cell = t.getAccessibleAt(r, 0)
                if cell is not None and cell.name == first:
                    names = [t.getAccessibleAt(r, c).name for c in range(t.nColumns)]
                    return ', '.join(n.strip() for n in names if n and n.strip())
        return ''


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--pid', type=int, required=True)
    parser.add_argument('--window', help='walk only the top-level window of this name')
    parser.add_argument('--row', help='say the table row whose first cell reads this')
    parser.add_argument('--node', help='say the list item whose name starts with this')
    parser.add_argument('--timeout', type=float, default=30)
    args = parser.parse_args()

    app = find_program(args.pid, args.timeout)
    if app is None:
        print('program not found on the accessibility bus', file=sys.stderr)
        return 3
    windows = [w for w in app if w is not None]
    if args.window is not None:
        end = time.time() + args.timeout
        chosen = [w for w in windows if w.name == args.window]
        while not chosen and time.time() < end:
            time.sleep(0.2)
            windows = [w for w in app if w is not None]
            chosen = [w for w in windows if w.name == args.window]
        if not chosen:
            print('WINDOWS\t' + ' | '.join(w.name for w in windows))
            return 4
        windows = chosen

    walker = Walker()
    for window in windows:
        walker.walk(window, '')
    for role, path in walker.unnamed:
        print('UNNAMED\t%s\t%s' % (role, path))
    if args.row:
        print('ROW\t' + walker.spoken_row(args.row))
    if args.node:
        found = [n for n in walker.items if n and n.startswith(args.node + ',')]
        print('NODE\t' + (found[0] if found else ''))
    return 0


if __name__ == '__main__':
    sys.exit(main())
