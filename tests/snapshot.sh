# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# snapshot SOURCE-DIR DEST: a clone of SOURCE-DIR in DEST whose checked-out commit holds
# the files it tracks as they stand, edits not yet committed among them (as a commit of
# their own, which git stash create makes without touching SOURCE-DIR), so that a check
# tests what is being built rather than the last commit. Files that git does not track
# are not in it, as they are in no package of the sources: it names them. Its objects are
# copies, not links to SOURCE-DIR's: a check that hands its clone to another user, or
# changes it, leaves SOURCE-DIR as it was. Where SOURCE-DIR is no clone, the check is
# skipped (77).
snapshot() {
	git -C "$1" rev-parse HEAD >/dev/null 2>&1 || { echo "$1 is not a git checkout: skipped"; return 77; }
	# (a commit needs a name, which a machine may not have configured)
	commit=$(GIT_AUTHOR_NAME=greet GIT_AUTHOR_EMAIL=greet@greet.invalid GIT_COMMITTER_NAME=greet \
		GIT_COMMITTER_EMAIL=greet@greet.invalid git -C "$1" stash create) && [ -n "$commit" ] ||
		commit=$(git -C "$1" rev-parse HEAD)
	untracked=$(git -C "$1" ls-files --others --exclude-standard --directory | sed -n '1,10p;11{s/.*/.../p;q}' | tr '\n' ' ')
	[ -z "$untracked" ] || echo "not tracked, so not checked: $untracked"
	git clone -q --no-hardlinks --no-checkout "$1" "$2" && git -C "$2" fetch -q origin "$commit" &&
		git -C "$2" checkout -q "$commit"
}
