"""The conversions sent to the archive, and what the archive must show of each.

One row per conversion. A row names its volume, the program's options, the
attributes every output instance must show in the archive, and the pixel
checks: which of Orthanc's decoded images (stored or rescaled values) must
equal which expected values. A new option gets a row of its own (or a new
volume in VOLUMES); a new kind of expected values gets a PixelCheck.
"""
from dataclasses import dataclass, field
from typing import Callable, Dict, Tuple

from pydicom.pixel_data_handlers.util import apply_modality_lut

# The reference series: a CT with a scanner's full header and a rescale.
REFERENCE = ("--modality", "CT", "--realistic", "--rows", "48", "--columns", "64", "--slices", "24",
             "--spacing", "0.7", "0.6", "--thickness", "1.25", "--slice-spacing", "1.25")

# The volumes, by name: the generator's analyze options.
VOLUMES = {
    # Same geometry: the reference's columns, rows and slice count.
    "same": ("--dims", "64", "48", "24", "--datatype", "4", "--pattern", "ramp"),
    # Resliced: another size, float voxels.
    "other": ("--dims", "40", "36", "16", "--datatype", "16", "--pattern", "ramp"),
}

# An attribute's expected value that is the reference instance's own, as the
# archive shows it.
FROM_REFERENCE = object()


@dataclass(frozen=True)
class PixelCheck:
    """Orthanc's decoded image of an instance (/instances/{id}/numpy?rescale=)
    must equal expected(dataset, volume): the values, as a rows x columns
    array, that the output file (its pydicom dataset) must hold, given the
    path of the row's Analyze image file."""
    name: str
    rescale: bool
    expected: Callable


# The stored values our program wrote.
STORED_VALUES = PixelCheck("stored values", False, lambda dataset, _volume: dataset.pixel_array)
# The values after the file's own rescale, as a viewer shows them.
RESCALED_VALUES = PixelCheck("rescaled values", True,
                             lambda dataset, _volume: apply_modality_lut(dataset.pixel_array, dataset))

# What the archive shows of every output series today: the reference's own
# description, number and image type.
KEPT_FROM_REFERENCE = {
    "SeriesDescription": FROM_REFERENCE,
    "SeriesNumber": FROM_REFERENCE,
    "ImageType": FROM_REFERENCE,
}


@dataclass(frozen=True)
class Conversion:
    name: str                       # also the output folder's name
    volume: str                     # a key of VOLUMES
    options: Tuple[str, ...] = ()   # the program's options besides -R, -S, -o
    # Attribute keyword -> the value every output instance shows in the archive
    # (Orthanc's simplified tags: multiple values joined by a backslash).
    shown: Dict[str, object] = field(default_factory=lambda: dict(KEPT_FROM_REFERENCE))
    pixels: Tuple[PixelCheck, ...] = (STORED_VALUES, RESCALED_VALUES)


CONVERSIONS = (
    Conversion("same-geometry", "same"),
    Conversion("resliced", "other", ("-x0.9", "-y0.8", "-z1.875")),
)
