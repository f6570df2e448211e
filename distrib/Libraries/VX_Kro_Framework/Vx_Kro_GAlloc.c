/*
 * Graphics memory allocator: first fit over the chip's general memory,
 * blocks kept in a table in address order, neighbouring free space merged
 * by construction (free space is what lies between blocks).
 */
#include "VX_Gpu.h"

/* Hands out word-aligned ranges of graphics memory and tracks them in a fixed table. Allocation
   settles the address first and takes a table slot second, so a slot's index says nothing about
   its address. A handle carries the slot and its sequence number; freeing, shrinking and address
   lookup check both before they touch a block. A running byte count follows these changes. */
typedef struct
{
	vx_uint32_t Address;
	vx_uint32_t Size;
	vx_uint16_t Seq;
	vx_uint8_t Used;
} Vx_Kro_GAlloc__Block;

static Vx_Kro_GAlloc__Block s_Vx_Kro_GAlloc_Blocks[MAX_NUM_ALLOCATIONS];
static vx_uint32_t s_Vx_Kro_GAlloc_Used;
/* The second and third generation's 1 MB until the chip says otherwise. */
static vx_uint32_t s_Vx_Kro_GAlloc_Total = 0x100000u;

static vx_uint32_t Vx_Kro_GAlloc__Size(void)
{
	return s_Vx_Kro_GAlloc_Total;
}

int Vx_Kro_GAlloc_Alloc(vx_uint32_t size, Vx_Kro_GpuHandle *handle)
{
	vx_uint32_t const total = Vx_Kro_GAlloc__Size();
	vx_uint32_t candidate = 0;
	vx_uint32_t best = total;
	int slot = -1;
	int i;
	if (handle)
	{
		handle->Id = MAX_NUM_ALLOCATIONS;
		handle->Seq = 0;
	}
	if (!handle || size == 0 || size > total)
		return 0;
	size = (size + 3u) & ~3u;
	/* The lowest address whose gap up to the next block fits. */
	for (;;)
	{
		vx_uint32_t next = total;
		int clash = 0;
		for (i = 0; i < MAX_NUM_ALLOCATIONS; ++i)
		{
			Vx_Kro_GAlloc__Block const *b = &s_Vx_Kro_GAlloc_Blocks[i];
			if (!b->Used)
				continue;
			if (b->Address < candidate + size && candidate < b->Address + b->Size)
			{
				clash = 1;
				/* A gap skipped between two clashing blocks is smaller than the request. With
				   blocks at 0 to 100 and 200 to 300, a request for 152 bytes moves from 0 straight
				   to 300. */
				if (b->Address + b->Size > next || next == total)
					next = b->Address + b->Size;
			}
		}
		if (!clash)
		{
			best = candidate;
			break;
		}
		candidate = next;
		/* The second test catches a sum that wraps past 32 bits. */
		if (candidate + size > total || candidate + size < candidate)
			return 0;
	}
	for (i = 0; i < MAX_NUM_ALLOCATIONS; ++i)
	{
		if (!s_Vx_Kro_GAlloc_Blocks[i].Used)
		{
			slot = i;
			break;
		}
	}
	if (slot < 0)
		return 0;
	s_Vx_Kro_GAlloc_Blocks[slot].Address = best;
	s_Vx_Kro_GAlloc_Blocks[slot].Size = size;
	/* The new number makes handles from the slot's earlier use stale; it repeats only after 65536
	   allocations in that slot. */
	s_Vx_Kro_GAlloc_Blocks[slot].Seq = (vx_uint16_t)(s_Vx_Kro_GAlloc_Blocks[slot].Seq + 1u);
	s_Vx_Kro_GAlloc_Blocks[slot].Used = 1;
	s_Vx_Kro_GAlloc_Used += size;
	handle->Id = (vx_uint16_t)slot;
	handle->Seq = s_Vx_Kro_GAlloc_Blocks[slot].Seq;
	return 1;
}

int Vx_Kro_GAlloc_IsValid(Vx_Kro_GpuHandle handle)
{
	return handle.Id < MAX_NUM_ALLOCATIONS && s_Vx_Kro_GAlloc_Blocks[handle.Id].Used &&
		s_Vx_Kro_GAlloc_Blocks[handle.Id].Seq == handle.Seq;
}

void Vx_Kro_GAlloc_Free(Vx_Kro_GpuHandle *handle)
{
	if (!handle)
		return;
	if (Vx_Kro_GAlloc_IsValid(*handle))
	{
		s_Vx_Kro_GAlloc_Blocks[handle->Id].Used = 0;
		s_Vx_Kro_GAlloc_Used -= s_Vx_Kro_GAlloc_Blocks[handle->Id].Size;
	}
	handle->Id = MAX_NUM_ALLOCATIONS;
	handle->Seq = 0;
}

int Vx_Kro_GAlloc_Shrink(Vx_Kro_GpuHandle handle, vx_uint32_t size)
{
	Vx_Kro_GAlloc__Block *b;
	if (!Vx_Kro_GAlloc_IsValid(handle) || size == 0)
		return 0;
	b = &s_Vx_Kro_GAlloc_Blocks[handle.Id];
	size = (size + 3u) & ~3u;
	if (size > b->Size)
		return 0;
	s_Vx_Kro_GAlloc_Used -= b->Size - size;
	/* Address and sequence number stay, so copies of the handle remain valid, and the cut tail is
	   free for the next search. */
	b->Size = size;
	return 1;
}

vx_uint32_t Vx_Kro_GAlloc_GetAddress(Vx_Kro_GpuHandle handle)
{
	if (!Vx_Kro_GAlloc_IsValid(handle))
		return ~(vx_uint32_t)0;
	return s_Vx_Kro_GAlloc_Blocks[handle.Id].Address;
}

void Vx_Kro_GAlloc_Reset(vx_uint32_t total)
{
	int i;
	/* Zero keeps the size set before. */
	if (total)
		s_Vx_Kro_GAlloc_Total = total;
	/* Sequence numbers survive, so handles from before the reset stay stale once their slots are
	   taken again. */
	for (i = 0; i < MAX_NUM_ALLOCATIONS; ++i)
		s_Vx_Kro_GAlloc_Blocks[i].Used = 0;
	s_Vx_Kro_GAlloc_Used = 0;
}

int Vx_Kro_GAlloc_GetTotalUsed(void)
{
	return (int)s_Vx_Kro_GAlloc_Used;
}

int Vx_Kro_GAlloc_GetTotal(void)
{
	return (int)Vx_Kro_GAlloc__Size();
}

/* end of file */
