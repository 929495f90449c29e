#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Rewrites each archive that CPack made, a .tar.gz or a .zip, so that it names no builder:
# CPack's archives (CMake 3.25) carry the uid and gid, and in a tar the user and group
# names, of whoever packs them, so the same commit would give other bytes to each
# builder. A .tar.gz is packed again by GNU tar, its entries in CPack's order, owned by
# 0:0 by number alone, with the modes the project ships (directories and programs 0755,
# other files 0644) and the sources' time, and compressed by gzip -9n, which keeps no
# name or time;
# a .zip keeps its entries and their bytes, less the Unix extra fields that hold a uid
# and a gid (perl, which Debian always has, edits it). cpack.cmake runs it after each
# package, CMake's own package and package_source targets' too.
# usage: owners.sh FILE... (with SOURCE_DATE_EPOCH, and GREET_TAR and GREET_GZIP as
# tools.cmake found them)
set -eu
umask 022
tar=${GREET_TAR:-tar} gzip=${GREET_GZIP:-gzip}
for file; do
	case $file in
	*.tar.gz)
		"$tar" --version 2>/dev/null | grep -q "GNU tar" ||
			{ echo "owners.sh: $tar is not GNU tar, which packs $file owned by root" >&2; exit 1; }
		tree=$(mktemp -d)
		trap 'rm -rf "$tree" "$tree.list"' EXIT
		"$tar" -xzpf "$file" -C "$tree" --no-same-owner
		"$tar" -tzf "$file" --quoting-style=literal >"$tree.list"
		"$tar" -C "$tree" --no-recursion --verbatim-files-from --format=posix \
			--pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime \
			--mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
			--mode=u=rwX,go=rX -cf - -T "$tree.list" | "$gzip" -9n >"$file.new"
		rm -rf "$tree" "$tree.list"
		trap - EXIT
		mv "$file.new" "$file"
		;;
	*.zip)
		perl -e '
			use strict;
			# The Unix extra fields of Info-ZIP that carry a uid and a gid: "ux", "Ux", "UX".
			my %owner = map { $_ => 1 } (0x7875, 0x7855, 0x5855);
			sub keep { # the extra fields of an entry, less those
				my ($extra) = @_;
				my $kept = "";
				while (length $extra >= 4) {
					my ($id, $size) = unpack "v v", $extra;
					my $field = substr $extra, 0, 4 + $size, "";
					$kept .= $field unless $owner{$id};
				}
				return $kept;
			}
			my $name = $ARGV[0];
			open my $in, "<:raw", $name or die "$name: $!\n";
			my $zip = do { local $/; <$in> };
			close $in;
			my $end = rindex $zip, "PK\x05\x06";
			die "$name: no end of central directory\n" if $end < 0;
			my ($entries, $cd_size, $cd_at) = unpack "x10 v V V", substr $zip, $end, 22;
			die "$name: a Zip64 archive\n" if $cd_at == 0xFFFFFFFF || $entries == 0xFFFF;
			my ($out, $cd) = ("", "");
			my $at = $cd_at;
			for (1 .. $entries) {
				my @c = unpack "V v v v v v v V V V v v v v v V V", substr $zip, $at, 46;
				die "$name: not a central directory entry\n" unless $c[0] == 0x02014b50;
				my ($flags, $csize, $nlen, $xlen, $clen, $local) = @c[3, 8, 10, 11, 12, 16];
				my $cname = substr $zip, $at + 46, $nlen;
				my $cextra = substr $zip, $at + 46 + $nlen, $xlen;
				my $comment = substr $zip, $at + 46 + $nlen + $xlen, $clen;
				$at += 46 + $nlen + $xlen + $clen;
				my @l = unpack "V v v v v v V V V v v", substr $zip, $local, 30;
				die "$name: not a local file header\n" unless $l[0] == 0x04034b50;
				my $lextra = substr $zip, $local + 30 + $l[9], $l[10];
				my $data_at = $local + 30 + $l[9] + $l[10];
				my $data = substr $zip, $data_at, $csize;
				if ($flags & 8) { # a data descriptor follows, with or without its signature
					my $sig = unpack "V", substr $zip, $data_at + $csize, 4;
					$data .= substr $zip, $data_at + $csize, $sig == 0x08074b50 ? 16 : 12;
				}
				$lextra = keep($lextra);
				$cextra = keep($cextra);
				$l[10] = length $lextra;
				$c[11] = length $cextra;
				$c[16] = length $out;
				$out .= pack("V v v v v v V V V v v", @l) . substr($zip, $local + 30, $l[9]) . $lextra . $data;
				$cd .= pack("V v v v v v v V V V v v v v v V V", @c) . $cname . $cextra . $comment;
			}
			my @e = unpack "V v v v v V V v", substr $zip, $end, 22;
			@e[5, 6] = (length $cd, length $out);
			my $tail = substr $zip, $end + 22;
			open my $new, ">:raw", "$name.new" or die "$name.new: $!\n";
			print $new $out, $cd, pack("V v v v v V V v", @e), $tail;
			close $new or die "$name.new: $!\n";
		' "$file"
		mv "$file.new" "$file"
		;;
	*) echo "owners.sh: neither a .tar.gz nor a .zip: $file" >&2; exit 1 ;;
	esac
done
