# Reads a prepared report ("preparedreport", as zreport prepare writes it)
# with the standard XML parser and prints one line per answer:
#   python3 prepared.py FILE bands    -> "PAGE NAME LEFT TOP" for every band
#                                        stored, pages from 1, positions with
#                                        two decimals (an absent "l" or "t"
#                                        is the source band's own)
#   python3 prepared.py FILE sizes    -> "PAGE NAME LEFT TOP HEIGHT" for every
#                                        band stored
#   python3 prepared.py FILE objects  -> "PAGE NAME LEFT TOP TEXT" for every
#                                        object stored in a band, its place
#                                        on the page (the band's plus its own)
#   python3 prepared.py FILE outline  -> "DEPTH TEXT PAGE TOP" for every
#                                        outline entry in tree order, DEPTH
#                                        from 1, PAGE from 1
import sys
import xml.etree.ElementTree as ET


def sources(root):
    """Dictionary key -> (name, Left, Top, Height, Text) of its source object."""
    by_name = {}
    for page_index, page in enumerate(root.find('sourcepages')):
        for obj in page.iter():
            if 'Name' in obj.attrib:
                by_name['Page%d.%s' % (page_index, obj.attrib['Name'])] = (
                    obj.attrib['Name'], float(obj.attrib.get('Left', 0)), float(obj.attrib.get('Top', 0)),
                    float(obj.attrib.get('Height', 0)), obj.attrib.get('Text', ''))
    keys = {}
    for entry in root.find('dictionary'):
        if entry.attrib.get('name') in by_name:
            keys[entry.tag] = by_name[entry.attrib['name']]
    return keys


def bands(root):
    keys = sources(root)
    for number, page in enumerate(root.find('previewpages'), 1):
        for band in page:
            if band.tag not in keys or not band.tag.startswith('b'):
                continue
            name, left, top = keys[band.tag][:3]
            print('%d %s %.2f %.2f' % (number, name, float(band.attrib.get('l', left)),
                                       float(band.attrib.get('t', top))))


def sizes(root):
    keys = sources(root)
    for number, page in enumerate(root.find('previewpages'), 1):
        for band in page:
            if band.tag not in keys or not band.tag.startswith('b'):
                continue
            name, left, top, height = keys[band.tag][:4]
            print('%d %s %.2f %.2f %.2f' % (number, name, float(band.attrib.get('l', left)),
                                            float(band.attrib.get('t', top)), float(band.attrib.get('h', height))))


def objects(root):
    keys = sources(root)
    for number, page in enumerate(root.find('previewpages'), 1):
        for band in page:
            if band.tag not in keys or not band.tag.startswith('b'):
                continue
            _, band_left, band_top = keys[band.tag][:3]
            x = float(band.attrib.get('l', band_left))
            y = float(band.attrib.get('t', band_top))
            for obj in band:
                if obj.tag not in keys:
                    continue
                name, left, top, _, text = keys[obj.tag]
                print('%d %s %.2f %.2f %s' % (number, name, x + float(obj.attrib.get('l', left)),
                                              y + float(obj.attrib.get('t', top)), obj.attrib.get('u', text)))


def outline(root):
    def walk(item, depth):
        for child in item:
            print('%d %s %d %s' % (depth, child.attrib['text'], int(child.attrib['page']) + 1,
                                   child.attrib['top']))
            walk(child, depth + 1)
    section = root.find('outline')
    if section is not None:
        walk(section, 1)


root = ET.parse(sys.argv[1]).getroot()
{'bands': bands, 'sizes': sizes, 'objects': objects, 'outline': outline}[sys.argv[2]](root)
