# SPDX-License-Identifier: MIT
# What a program is for, by its own header, read once for every check that asks: an ELF
# executable's by readelf, a PE image's by its bytes; and how each authority names what
# the header says, for the checks to compare with the name a package or manifest gives:
# Debian by dpkg-architecture, RPM by rpm, OCI by Go's names of processors, and winget
# and scoop by their names of Windows' machines.

# elf_header EXECUTABLE: sets elf_cpu (GNU's name of the processor), elf_bits (32 or 64),
# elf_endian (little or big) and, on ARM, elf_abi (eabihf or eabi) and elf_arm (the
# architecture, such as v7); fails where readelf cannot read it.
elf_header() {
	elf_text=$(readelf -h "$1" 2>&1) || return 1
	elf_field() { echo "$elf_text" | sed -n "s/^ *$1: *//p"; }
	case $(elf_field Machine) in
	"Advanced Micro Devices X86-64") elf_cpu=x86_64 ;;
	"Intel 80386") elf_cpu=i686 ;;
	AArch64) elf_cpu=aarch64 ;;
	ARM) elf_cpu=arm ;;
	"IBM S/390") elf_cpu=s390x ;;
	PowerPC64) elf_cpu=powerpc64le ;;
	RISC-V) elf_cpu=riscv$(elf_field Class | sed 's/ELF//') ;; # one machine of both widths
	*) elf_cpu="unknown ($(elf_field Machine))" ;;
	esac
	elf_bits=$(elf_field Class | sed 's/ELF//')
	elf_endian=$(elf_field Data | sed 's/.*\(little\|big\) endian.*/\1/')
	elf_abi="" elf_arm=""
	if [ "$elf_cpu" = arm ]; then
		case $(elf_field Flags) in *hard-float*) elf_abi=eabihf ;; *) elf_abi=eabi ;; esac
		elf_arm=$(readelf -A "$1" | sed -n 's/^ *Tag_CPU_arch: *//p')
	fi
}

# elf_is_deb EXECUTABLE ARCH: the program is of that Debian architecture, by Debian's own
# description of it: its GNU processor, word size, byte order and, on ARM, float ABI.
elf_is_deb() {
	elf_header "$1" || return 1
	deb() { dpkg-architecture -a "$2" -q "$1" 2>/dev/null; }
	[ "$elf_cpu" = "$(deb DEB_HOST_GNU_CPU "$2")" ] && [ "$elf_bits" = "$(deb DEB_HOST_ARCH_BITS "$2")" ] &&
		[ "$elf_endian" = "$(deb DEB_HOST_ARCH_ENDIAN "$2")" ] || return 1
	[ "$elf_cpu" != arm ] || [ "$elf_abi" = "$(deb DEB_HOST_ARCH_ABI "$2")" ]
}

# elf_is_rpm EXECUTABLE ARCH: the program is of that RPM architecture, by RPM's own
# description of it: its ISA's name and width and, on ARM, its float ABI.
elf_is_rpm() {
	elf_header "$1" || return 1
	case $elf_cpu in
	x86_64 | i686) isa=x86 ;;
	aarch64) isa=aarch ;;
	arm) isa=armv7hl ;;
	s390x) isa=s390 ;;
	powerpc64le) isa=ppc ;;
	riscv64) isa=riscv ;;
	*) isa=$elf_cpu ;;
	esac
	float=""
	[ "$elf_abi" != eabihf ] || float=hard-float
	case $(rpm --target="$2" --eval '%{optflags}' 2>/dev/null) in *-mfloat-abi=hard*) wanted=hard-float ;; *) wanted="" ;; esac
	[ "$isa $elf_bits $float" = "$(rpm --target="$2" --eval '%{__isa_name} %{__isa_bits}' 2>/dev/null) $wanted" ]
}

# oci_platform EXECUTABLE: the platform OCI names the program's, as Go names its
# processor, with ARM's architecture as the variant (arm64's is always v8).
oci_platform() {
	elf_header "$1" || { echo "no ELF executable"; return; }
	case "$elf_cpu $elf_bits $elf_endian" in
	"x86_64 64 little") echo amd64 ;;
	"i686 32 little") echo 386 ;;
	"aarch64 64 little") echo arm64/v8 ;;
	"arm 32 little")
		case $elf_abi in eabihf) echo "arm/$elf_arm" ;; *) echo "arm, soft-float" ;; esac
		;;
	"s390x 64 big") echo s390x ;;
	"powerpc64le 64 little") echo ppc64le ;;
	"riscv64 64 little") echo riscv64 ;;
	*) echo "unknown ($elf_cpu $elf_bits $elf_endian)" ;;
	esac
}

# pe_header IMAGE: sets pe_machine, the Machine field of the header that the offset at
# 0x3c points to, as four hex digits (014c x86, 8664 x86-64, aa64 ARM64), and pe_os and
# pe_subsystem, the Windows version its optional header asks of the loader and of the
# subsystem, as MAJOR.MINOR; fails where it has no PE header.
pe_header() {
	pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
	[ "$(od -An -tx1 -j"$pe" -N4 "$1" | tr -d ' ')" = 50450000 ] || return 1
	pe_machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$1" | tr -d ' ')
	pe_version() { od -An -tu2 -j$((pe + 24 + $2)) -N4 "$1" | awk '{ print $1 "." $2 }'; }
	pe_os=$(pe_version "$1" 40)
	pe_subsystem=$(pe_version "$1" 48)
}

# What a PE image's machine is, as the Windows README names its kind, and as winget and
# scoop name its architecture.
pe_kind() {
	case $pe_machine in 014c) echo 32-bit ;; 8664) echo 64-bit ;; aa64) echo "64-bit ARM64" ;; *) echo "machine $pe_machine" ;; esac
}
pe_winget() {
	case $pe_machine in 014c) echo x86 ;; 8664) echo x64 ;; aa64) echo arm64 ;; *) echo "machine $pe_machine" ;; esac
}
pe_scoop() {
	case $pe_machine in 014c) echo 32bit ;; 8664) echo 64bit ;; aa64) echo arm64 ;; *) echo "machine $pe_machine" ;; esac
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
