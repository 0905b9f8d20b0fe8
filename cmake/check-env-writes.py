#!/usr/bin/env python3
"""Lists writes to the environment's fields from outside their owner.

Usage: check-env-writes.py <source root> <owner table>

The owner table names each part of CEnvParam, the folders that own it (a
folder owns its sub-folders) and its members. A write is an assignment, an
increment or a mutating call (push_back, clear, ...) on `Env().m_x` or on a
local reference bound to `Env()`. CEnvParam's own files may write every
part. Every other write from outside the owner is listed and fails the
check: it goes through a named function of CEnvParam instead.
"""
import os
import re
import sys

LAYERS = ['platform', 'geometry', 'imaging', 'document', 'elements', 'canvas', 'library', 'online', 'app', 'uninstall']
OWN_FILES = re.compile(r'^document/CEnvParam[A-Za-z]*\.(cpp|h)$')
MUTATORS = ('push_back|emplace_back|clear|resize|assign|insert|erase|fill|swap|reset|store|exchange|'
            'fetch_add|fetch_sub|SetStatus|SetPosition|Reset|append|pop_back|release')


def read_table(path):
    owners = {}
    part = None
    for raw in open(path, encoding='utf-8'):
        line = raw.split('#', 1)[0].strip()
        if not line:
            continue
        if line.startswith('part '):
            name, _, folders = line[5:].partition(':')
            part = (name.strip(), folders.split())
        else:
            for member in line.split():
                owners[member] = part
    return owners


def env_names(text):
    names = {r'Env\(\)'}
    for m in re.finditer(r'(?:CEnvParam|auto)\s*&\s*(\w+)\s*=\s*Env\(\)', text):
        names.add(r'\b' + m.group(1))
    return names


def writes(text):
    names = '(?:' + '|'.join(sorted(env_names(text))) + ')'
    member = names + r'\s*(?:\.|->)\s*(m_\w+)((?:\s*\[[^\]]*\]|\s*\.\s*\w+)*)'
    found = []
    lines = text.split('\n')
    for number, line in enumerate(lines, 1):
        code = line.split('//', 1)[0]
        for m in re.finditer(member + r'\s*(?:[-+*/|&^]?=(?!=)|\+\+|--)', code):
            found.append((number, m.group(1)))
        for m in re.finditer(r'(?:\+\+|--)\s*' + member, code):
            found.append((number, m.group(1)))
        for m in re.finditer(member + r'\s*(?:\.|->)\s*(?:' + MUTATORS + r')\s*\(', code):
            found.append((number, m.group(1)))
    return found


def layer_folder(path):
    return os.path.dirname(path)


def owned_by(folder, owner_folders):
    return any(folder == o or folder.startswith(o + '/') for o in owner_folders)


def main():
    root, table_path = sys.argv[1:3]
    owners = read_table(table_path)
    foreign = {}
    unknown = []
    for layer in LAYERS:
        for folder, _, files in os.walk(os.path.join(root, layer)):
            for name in files:
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/')
                if OWN_FILES.match(path):
                    continue
                text = open(os.path.join(root, path), encoding='utf-8', errors='replace').read()
                for number, member in writes(text):
                    if member not in owners:
                        continue  # a member of another object reached through a local
                    part, owner_folders = owners[member]
                    if owned_by(layer_folder(path), owner_folders):
                        continue
                    foreign.setdefault((path, member), []).append((number, part, owner_folders))
    for key in sorted(foreign):
        path, member = key
        for number, part, owner_folders in foreign[key]:
            print(f'{path}:{number}: writes {member} ({part}, owned by {" ".join(owner_folders)})')
    if foreign:
        print(f'{len(foreign)} write(s) to the environment from outside the owner: go through a named function')
    return 1 if foreign else 0


if __name__ == '__main__':
    sys.exit(main())
