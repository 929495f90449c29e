# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# What a program is for, by its own header, read once for every check that asks: an ELF
# executable's by readelf and its bytes, a PE image's by its bytes; each machine named as
# the platform's own header names its number (the C library's elf.h, mingw-w64's
# winnt.h). A check compares the name a row, a package or a manifest gives with an
# authority of its own: Debian's by dpkg-architecture, RPM's by rpm, OCI's by Go's names
# of processors, and winget's and scoop's by their names of Windows' machines. Each
# table below gives such an authority's names (or the Windows README's own) by machine:
# a new kind of processor is a line of each.
elf_h=${GREET_ELF_H:-/usr/include/elf.h}
winnt_h=${GREET_WINNT_H:-/usr/share/mingw-w64/include/winnt.h}

# defined_as HEADER PREFIX NUMBER: the first name of PREFIX that HEADER defines as
# NUMBER (decimal), such as EM_AARCH64 for 183 in elf.h; "unknown (NUMBER)" where none.
defined_as() {
	found=$(sed -n "s/^#define[[:space:]]\{1,\}\($2[A-Za-z0-9_]*\)[[:space:]]\{1,\}\(0x[0-9a-fA-F]\{1,\}\|[0-9]\{1,\}\)\([[:space:]].*\)\{0,1\}$/\1 \2/p" "$1" |
		while read -r name value; do
			if [ $((value)) -eq "$3" ]; then echo "$name" && break; fi
		done)
	echo "${found:-unknown ($3)}"
}

# elf_header EXECUTABLE: sets elf_machine (elf.h's name of its machine, such as
# EM_AARCH64), elf_bits (32 or 64), elf_endian (little or big) and, on ARM, elf_abi
# (eabihf or eabi, the EABI version 5 with hard or soft float; base for any other, as
# Debian names the old ABI) and elf_arm (the architecture, such as v7 or v5TE); fails
# where readelf cannot read it.
elf_header() {
	elf_text=$(readelf -h "$1" 2>&1) || return 1
	elf_field() { echo "$elf_text" | sed -n "s/^ *$1: *//p"; }
	elf_bits=$(elf_field Class | sed 's/ELF//')
	elf_endian=$(elf_field Data | sed 's/.*\(little\|big\) endian.*/\1/')
	# e_machine, two bytes at 18 in the file's byte order
	# shellcheck disable=SC2046 # the two bytes, a word each
	set -- "$1" $(od -An -tu1 -j18 -N2 "$1")
	if [ "$elf_endian" = big ]; then number=$(($2 * 256 + $3)); else number=$(($3 * 256 + $2)); fi
	elf_machine=$(defined_as "$elf_h" EM_ "$number")
	elf_abi="" elf_arm=""
	if [ "$elf_machine" = EM_ARM ]; then
		case $(elf_field Flags) in
		*"Version5 EABI"*hard-float*) elf_abi=eabihf ;;
		*"Version5 EABI"*soft-float*) elf_abi=eabi ;;
		*) elf_abi=base ;;
		esac
		elf_arm=$(readelf -A "$1" | sed -n 's/^ *Tag_CPU_arch: *//p')
	fi
}

# elf_is_deb EXECUTABLE ARCH MACHINE [TRIPLE]: the program is of its row's ELF machine
# (MACHINE) and of that Debian architecture, by Debian's own description of it: its word
# size, byte order and, on ARM, float ABI, and the GNU system type of the compiler
# that built it (TRIPLE, where it is a cross compiler).
elf_is_deb() {
	elf_header "$1" || return 1
	deb() { dpkg-architecture -a "$2" -q "$1" 2>/dev/null; }
	[ "$elf_machine" = "$3" ] || return 1
	[ -z "${4:-}" ] || [ "$4" = "$(deb DEB_HOST_GNU_TYPE "$2")" ] || return 1
	[ "$elf_bits" = "$(deb DEB_HOST_ARCH_BITS "$2")" ] &&
		[ "$elf_endian" = "$(deb DEB_HOST_ARCH_ENDIAN "$2")" ] || return 1
	[ "$elf_machine" != EM_ARM ] || [ "$elf_abi" = "$(deb DEB_HOST_ARCH_ABI "$2")" ]
}

# elf_is_rpm EXECUTABLE ARCH MACHINE: the program is of its row's ELF machine and of that
# RPM architecture, by RPM's own description of it: its ISA's name (RPM's platform
# macros name one for each machine, the table below; on ARM the architecture itself,
# armv7hl or armv5tel, which the program's own attributes spell), its width and, on ARM,
# its float ABI, and on MIPS its byte order (mipsel, mips64el: RPM's names of the
# little-endian ones).
elf_is_rpm() {
	elf_header "$1" || return 1
	[ "$elf_machine" = "$3" ] || return 1
	case $elf_machine in
	EM_X86_64 | EM_386) isa=x86 ;;
	EM_AARCH64) isa=aarch ;;
	EM_ARM)
		isa=arm$(echo "$elf_arm" | tr '[:upper:]' '[:lower:]')
		[ "$elf_abi" != eabihf ] || isa=${isa}h
		[ "$elf_endian" != little ] || isa=${isa}l
		;;
	EM_MIPS)
		isa=mips
		case $2 in *el) rpm_endian=little ;; *) rpm_endian=big ;; esac
		[ "$elf_endian" = "$rpm_endian" ] || isa="mips, $elf_endian-endian"
		;;
	EM_S390) isa=s390 ;;
	EM_PPC64) isa=ppc ;;
	EM_RISCV) isa=riscv ;;
	*) isa="no ISA known of $elf_machine" ;;
	esac
	float=""
	[ "$elf_abi" != eabihf ] || float=hard-float
	case $(rpm --target="$2" --eval '%{optflags}' 2>/dev/null) in *-mfloat-abi=hard*) wanted=hard-float ;; *) wanted="" ;; esac
	[ "$isa $elf_bits $float" = "$(rpm --target="$2" --eval '%{__isa_name} %{__isa_bits}' 2>/dev/null) $wanted" ]
}

# oci_platform EXECUTABLE: the platform OCI names the program's: Go's name of its
# processor (GOARCH, which OCI's platforms take), by its ELF machine, word size and byte
# order, with ARM's architecture as the variant (arm64's is always v8): GOARM=6 and 7
# are of hard float, 5 of soft float (Debian's armel, ARMv5TE).
oci_platform() {
	elf_header "$1" || { echo "no ELF executable"; return; }
	case "$elf_machine $elf_bits $elf_endian" in
	"EM_X86_64 64 little") echo amd64 ;;
	"EM_386 32 little") echo 386 ;;
	"EM_AARCH64 64 little") echo arm64/v8 ;;
	"EM_ARM 32 little")
		case "$elf_abi $elf_arm" in
		"eabihf v6"* | "eabihf v7"*) echo "arm/$(echo "$elf_arm" | cut -c1-2)" ;;
		"eabi v5"*) echo arm/v5 ;;
		*) echo "arm, $elf_abi $elf_arm" ;;
		esac
		;;
	"EM_MIPS 32 little") echo mipsle ;;
	"EM_MIPS 32 big") echo mips ;;
	"EM_MIPS 64 little") echo mips64le ;;
	"EM_MIPS 64 big") echo mips64 ;;
	"EM_S390 64 big") echo s390x ;;
	"EM_PPC64 64 little") echo ppc64le ;;
	"EM_RISCV 64 little") echo riscv64 ;;
	*) echo "unknown ($elf_machine $elf_bits $elf_endian)" ;;
	esac
}

# pe_header IMAGE: sets pe_machine, winnt.h's name of the Machine field of the header
# that the offset at 0x3c points to (such as IMAGE_FILE_MACHINE_ARM64), and pe_os and
# pe_subsystem, the Windows version its optional header asks of the loader and of the
# subsystem, as MAJOR.MINOR; fails where it has no PE header.
pe_header() {
	pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
	[ "$(od -An -tx1 -j"$pe" -N4 "$1" | tr -d ' ')" = 50450000 ] || return 1
	pe_machine=$(defined_as "$winnt_h" IMAGE_FILE_MACHINE_ "$(od -An -tu2 -j$((pe + 4)) -N2 "$1" | tr -d ' ')")
	pe_version() { od -An -tu2 -j$((pe + 24 + $2)) -N4 "$1" | awk '{ print $1 "." $2 }'; }
	# shellcheck disable=SC2034 # for the checks that source this
	pe_os=$(pe_version "$1" 40)
	# shellcheck disable=SC2034 # for the checks that source this
	pe_subsystem=$(pe_version "$1" 48)
}

# What a PE image's machine is, as the Windows README names its kind, and as winget and
# scoop name its architecture.
pe_kind() {
	case $pe_machine in
	IMAGE_FILE_MACHINE_I386) echo 32-bit ;;
	IMAGE_FILE_MACHINE_AMD64) echo 64-bit ;;
	IMAGE_FILE_MACHINE_ARM64) echo "64-bit ARM64" ;;
	*) echo "machine $pe_machine" ;;
	esac
}
pe_winget() {
	case $pe_machine in
	IMAGE_FILE_MACHINE_I386) echo x86 ;;
	IMAGE_FILE_MACHINE_AMD64) echo x64 ;;
	IMAGE_FILE_MACHINE_ARM64) echo arm64 ;;
	*) echo "machine $pe_machine" ;;
	esac
}
pe_scoop() {
	case $pe_machine in
	IMAGE_FILE_MACHINE_I386) echo 32bit ;;
	IMAGE_FILE_MACHINE_AMD64) echo 64bit ;;
	IMAGE_FILE_MACHINE_ARM64) echo arm64 ;;
	*) echo "machine $pe_machine" ;;
	esac
}

# elf_note EXECUTABLE: the JSON object of its ELF package note (owner FDO), without the
# spaces it is padded with; fails where it has none.
elf_note() {
	elf_notes=$(readelf -n "$1" 2>/dev/null) || return 1
	echo "$elf_notes" | grep -q '^ *FDO  *0x[0-9a-f]*[[:space:]]*FDO_PACKAGING_METADATA$' || return 1
	echo "$elf_notes" | sed -n 's/^ *Packaging Metadata: \(.*[^ ]\) *$/\1/p'
}
# elf_differ_in_note A B: two programs of one size that differ in the text of their
# package notes alone; says where else.
elf_differ_in_note() {
	[ "$(wc -c <"$1")" = "$(wc -c <"$2")" ] || { echo "sizes $(wc -c <"$1") and $(wc -c <"$2")"; return 1; }
	elf_range=$(readelf -SW "$1" | sed -n 's/^ *\[ *[0-9]*\] //p' | awk '$1 == ".note.package" { print $4 ":" $5 }')
	[ -n "$elf_range" ] || elf_range=0:0
	elf_range=$(printf '%d:%d' "0x${elf_range%:*}" "0x${elf_range#*:}")
	cmp -l "$1" "$2" | awk -v note="$elf_range" '
		BEGIN { split(note, r, ":") }
		$1 > r[1] && $1 <= r[1] + r[2] { next }
		{ printf "byte %d differs, outside the package note (offset:size %s)\n", $1 - 1, note; bad = 1; exit }
		END { exit bad }'
}
