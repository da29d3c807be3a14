@0x9cb16e49cd2b561a;

# A data log file: one packed message of sample times and per-channel raw
# values. The layout (root: 4 pointers; channel: 1 data word, 1 pointer) is
# the file format; never renumber or retype a field.

struct DataLog {
  reserved0 @0 :AnyPointer;   # written null, ignored on reading
  reserved1 @1 :AnyPointer;   # written null, ignored on reading
  timestamps @2 :List(Int64); # logger time in ms, oldest first
  channels @3 :List(Channel); # in channel-index order
}

struct Channel {
  id @0 :UInt32;              # raw KorvanId
  data @1 :List(Float32);     # raw value per timestamp; NaN marks a missing sample
}
