// The extended type's internals, open to the converters.
#pragma once
