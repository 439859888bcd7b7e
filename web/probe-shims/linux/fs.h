#pragma once
// The store tests' immutable-file case asks the kernel for file flags; the browser's file system has none,
// so the ioctl fails and that case is skipped as on a file system without them.
#define FS_IOC_GETFLAGS 0x80086601
#define FS_IOC_SETFLAGS 0x40086602
#define FS_IMMUTABLE_FL 0x00000010
