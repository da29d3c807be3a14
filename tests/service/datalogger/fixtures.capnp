@0x939de50c28d2c1c3;

# Messages of the wrong shape for the data log reader's tests.

struct WrongTimestamps {
  reserved0 @0 :AnyPointer;
  reserved1 @1 :AnyPointer;
  timestamps @2 :Text;
}

struct WrongChannels {
  reserved0 @0 :AnyPointer;
  reserved1 @1 :AnyPointer;
  timestamps @2 :List(Int64);
  channels @3 :Text;
}
